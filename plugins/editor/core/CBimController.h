#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "framework/sdk/SDKObservers.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "plugins/editor/core/IController.h"

class QQmlComponent;

namespace Terrix {

class CBimDownLoadModel;

// "bimControl": brings BIM projects of the organisation into the open project.
// Opens the SDK's BIM dialog and hears it, keeps the download list
// ("downLoadModel"), downloads projects into the project store one at a time
// as tasks of the tab's main project and has simplified models converted by
// "ZKGConvertMgr"; a finished entry becomes a BIM-mode or a simplified-mode
// component, a failed one shows its reason. Closing the project, or the
// controller going, cancels the download and waits for it.
class CBimController : public QObject, public IController, public HalvoSDK::IVxmObserver {
    Q_OBJECT

public:
    enum EDownLoadStatus { DownLoadInitial = 0, DownLoading = 1, DownLoadSuccess = 2, DownLoadError = 3 };
    Q_ENUM(EDownLoadStatus)

    CBimController();
    ~CBimController() override;

    void InitContext(QQmlContext* context) override;
    // Makes the folder "download", the busy box and the SDK's BIM dialog.
    void Init() override;
    void OnProjectReady() override;

    void OnDialogOpened(QQuickItem* dialog) override;
    void OnDialogClosed(QQuickItem* dialog) override;
    void OnListRequested() override;
    void OnListReceived() override;
    void OnDownloadRequested(QStringList projGuids) override;
    void OnConvertSimplyMode(QString bimProj, bool completionFirst) override;

    Q_INVOKABLE void openVxmDialog();
    Q_INVOKABLE void openDWGBIMDialog();
    Q_INVOKABLE void addBasicModel(const QString& compID);
    Q_INVOKABLE void importBimProj(const QString& bimProj);
    Q_INVOKABLE void convertSimplyMode(const QString& bimGuid, const QStringList& vxmList, bool asComp);
    // True when the local copy of the project is the server's version.
    Q_INVOKABLE bool checkProjStatus(const QString& projGuid);
    // False when the project is listed for download or bound where it would go.
    Q_INVOKABLE bool checkBimProjValid(const QString& projGuid, bool bMainScene = true);

    // A simplified-mode conversion ended: state 2 with the glTF files by model, or 3.
    void setConvertResult(const QString& compID, const QMap<QString, QStringList>& resultMap, int status);
    void downLoadNext();
    void downLoadProjFinished(const QString& strGUID, bool ret, const QString& errorString);

    CBimDownLoadModel& downLoadModel() { return *m_downLoadModel; }

signals:
    void sigGetBimProjList();

private:
    // The SDK plug-in's model manager, which holds the BIM dialogs; null, with a tip
    // that says why, when the plug-in did not load.
    HalvoSDK::IVxmMgr* LoadedVxmMgr() const;
    void StartConversion(const QString& bimGuid, const QStringList& vxmList, bool asComp);

    CBimDownLoadModel* m_downLoadModel;
    QQmlComponent* m_busyComponent = nullptr;
    QObject* m_busyDialog = nullptr;
    QStringList m_downLoadQueue;
    // The running download's task, 0 without one.
    std::uint64_t m_downloadTask = 0;
};

}  // namespace Terrix
