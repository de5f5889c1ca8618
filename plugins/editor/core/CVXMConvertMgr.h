#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

#include "conversion/client/CVXMConvertMgr.h"
#include "conversion/client/CVXMConvertState.h"
#include "framework/kernel/IMgrObject.h"
#include "plugins/editor/core/IConvertBusy.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"

class QQmlContext;

namespace Terrix {

class CVxmProjListModel;

// "VXMConvertMgr", the QML context property "vxmConvertMgr": imports
// project-data packages, DWG and FBX files as model projects of the open BIM
// project through the conversion queue, each in a converter process, and
// replaces a project-data model by a newer package. Keeps every conversion's
// state object by uid (also the GUID of the model project the converter
// makes) and the list of models that may be updated. UI thread.
class CVXMConvertMgr : public QObject,
                       public QORA::IMgrObject,
                       public QORA::UNIGINE::IProjectObserver,
                       public IConvertBusy {
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> projList READ projList NOTIFY projListChanged)
    Q_PROPERTY(QList<QObject*> updateList READ updateList NOTIFY updateListChanged)
    Q_PROPERTY(bool isConverting READ isConverting NOTIFY isConvertChanged)

public:
    using State = VXMConvertCommon::CVXMConvertState;

    CVXMConvertMgr();
    ~CVXMConvertMgr() override;

    QString GetName() const override;
    bool Init() override;
    bool PostInit() override;
    bool UnInit() override;

    // nConvertType 0 an ordinary model, other values a level model (3 with performance first).
    Q_INVOKABLE void addVxmProj(const QUrl& file, int nConvertType);
    Q_INVOKABLE void updateVxmProj(const QUrl& file, const QString& vxmGuid, int nConvertType);
    Q_INVOKABLE void addDwgProj(const QUrl& file);
    Q_INVOKABLE void addFBXProj(const QUrl& file);
    // Ends a queued or running conversion: it fails and adds nothing; the others go on.
    Q_INVOKABLE void cancelConvert(const QString& uid);

    QList<QObject*> projList() const;
    QList<QObject*> updateList() const;
    bool isConverting() const;
    bool IsConvertBusy() const override { return isConverting(); }

    void initContext(QQmlContext* context);
    void onProjectReady();
    void onProjectClosed();

    void OnModelAdded(const QString& projGuid, const QString& modelGuid) override;
    void OnModelReplaced(const QString& projGuid, const QString& oldModelGuid, const QString& newModelGuid) override;
    void OnModelRemoved(const QString& projGuid, const QString& modelGuid) override;

    // The state object of the uid, or null.
    State* state(const QString& uid) const { return m_states.value(uid); }
    CVxmProjListModel* updateModel() const { return m_updateList.get(); }

public slots:
    void onReadyConvertVxm(const QString& vxmProj, const QString& file, int state);

signals:
    void projListChanged();
    void updateListChanged();
    void isConvertChanged();

private:
    enum class Kind { Vxm, Dwg, Fbx };
    // What to do when the conversion succeeds, kept in the state's attached byte.
    enum Operation : quint8 { kNothing = 0, kAdd = 1, kReplace = 2 };

    void Queue(const QUrl& file, Kind kind, int nConvertType);
    // Adds or replaces the model in the project the conversion was meant for; false with a tip box.
    bool Apply(State& state, quint8 operation);
    void ShowFailure(const State& state, const QString& reason) const;
    void ReloadModels(QORA::UNIGINE::IServerProjectModel& mainProject);

    std::unique_ptr<CVxmProjListModel> m_updateList;
    VXMConvertCommon::CVXMConvertMgr m_queue;
    QMap<QString, State*> m_states;
    QString m_mainProjectGuid;
    // The converter's reasons of failures not reported yet, by uid.
    QMap<QString, QString> m_reasons;
    bool m_observing = false;
};

}  // namespace Terrix
