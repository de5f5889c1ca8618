#pragma once

#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QThread>

#include "framework/sdk/SDKObservers.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "framework/utility/ISubject.h"
#include "plugins/sdk/CBimProjWorker.h"

class QQmlComponent;
class QQmlContext;
class QStandardItem;

namespace NWUTILITY {
class CTreeModel;
}

namespace HalvoPlugin {

// Published on the web channel as "bimObject"; it carries nothing itself.
class BIMObject : public QObject {
    Q_OBJECT
};

// The scene editor's dialog for linking BIM and DWG models: the enterprise's
// relation lists (fetched on a worker thread), the department filter, the
// check list of the editor's QML and the dialog item. Its buttons become
// calls of the observers, which do the work.
class CVxmMgr : public QObject, public HalvoSDK::IVxmMgr, public NWUTILITY::ISubject<HalvoSDK::IVxmObserver> {
    Q_OBJECT
    Q_PROPERTY(QJsonArray bimProjList READ bimProjList NOTIFY bimProjListChanged)
    Q_PROPERTY(QJsonArray pdsProjList READ pdsProjList NOTIFY pdsProjListChanged)
    Q_PROPERTY(bool bCheckedPds READ bCheckedPds NOTIFY bCheckedPdsChanged)
    Q_PROPERTY(QStringList checkList READ checkList NOTIFY checkListChanged)
    Q_PROPERTY(bool bViewDWGBimList READ bViewDWGBimList NOTIFY bViewDWGBimListChanged)

public:
    enum EDownLoadStatus { DownLoadInitial = 0, DownLoading = 1, DownLoadSuccess = 2, DownLoadError = 3 };
    Q_ENUM(EDownLoadStatus)

    CVxmMgr();
    ~CVxmMgr() override;

    HalvoSDK::IHalvoSDKPlugin* GetSDKPlugin() override { return m_pPlugin; }
    void SetSDKPlugin(HalvoSDK::IHalvoSDKPlugin* plugin) override { m_pPlugin = plugin; }
    void RefreshOrgModel() override;
    void Reserved() override {}
    void RegisterContext(QQmlContext* context) override;
    void CreateBimDialog(QQuickItem* parent) override;
    void OpenBimDialog() override;
    void OpenDWGBimDialog() override;
    void AddObserver(HalvoSDK::IVxmObserver* observer) override { ISubject::AddObserver(observer, 5); }
    void RemoveObserver(HalvoSDK::IVxmObserver* observer) override { ISubject::RemoveObserver(observer); }
    std::wstring GetValueByGuid(const std::wstring& guid) override;

    Q_INVOKABLE void onOpenDialog();
    Q_INVOKABLE void onCloseDialog();
    Q_INVOKABLE void getBimProj();
    Q_INVOKABLE void getDWGBimProj();
    // The project-data models attached to the local BIM project, through the project store.
    Q_INVOKABLE void getPdsProj(QString strGuid);
    Q_INVOKABLE void checkPdsProj(QString strGuid, bool bCheck = true);
    Q_INVOKABLE void downLoadBimProj(QString bimProj);
    Q_INVOKABLE void convertSimplyMode(QString bimProj, bool bCompletionFirst);
    Q_INVOKABLE void searchBydeptId(QString deptId);

    QJsonArray bimProjList() const { return m_bimProjList; }
    QJsonArray pdsProjList() const { return m_pdsProjList; }
    bool bCheckedPds() const { return !m_checkList.isEmpty(); }
    QStringList checkList() const { return m_checkList; }
    bool bViewDWGBimList() const { return m_bViewDWGBimList; }
    NWUTILITY::CTreeModel* orgModel() const { return m_pOrgModel; }
    QQuickItem* dialogItem() const { return m_pDialog; }

signals:
    void bimProjListChanged();
    void pdsProjListChanged();
    void bCheckedPdsChanged();
    void bViewDWGBimListChanged();
    void sigGetBimProjList();
    void sigGetDWGBimProjList();
    void checkListChanged();

private:
    void onBimProjList(const QJsonArray& array, bool success);
    void requestList(bool dwg);
    void openDialog(const char* function);

    QJsonArray m_allBimProj;
    QJsonArray m_bimProjList;
    QJsonArray m_pdsProjList;
    QString m_currentProj;
    QStringList m_checkList;
    QThread m_workerThread;
    CBimProjWorker m_worker;
    QQmlContext* m_pContext = nullptr;
    QQmlComponent* m_pComponent = nullptr;
    QPointer<QQuickItem> m_pDialog;  // owned by its parent item
    QQuickItem* m_pDialogParent = nullptr;
    BIMObject m_webObject;
    HalvoSDK::IHalvoSDKPlugin* m_pPlugin = nullptr;
    NWUTILITY::CTreeModel* m_pOrgModel;
    bool m_bViewDWGBimList = false;
    QMap<QString, QString> m_namesByGuid;
};

}  // namespace HalvoPlugin
