#pragma once

#include <QMap>
#include <QSharedPointer>
#include <QStringList>
#include <QVector>

#include <mutex>

#include "framework/kernel/IMgrObject.h"
#include "framework/utility/ISubject.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"

namespace ZKSmartDB {
class IZKDBProjMgr;
}

namespace QORA {
namespace UNIGINE {

class CServerProjectModel;

// The project manager "NWUNIGINEPROJECT_MGR": one server project model per
// opened project, over the model database's project manager. Called on the UI
// thread; the records are kept under a mutex because the component loads of
// the models read and open them from their threads.
class CUnigineProjectMgr : public IUnigineProjectMgr,
                           public IMgrObject,
                           public NWUTILITY::ISubject<IProjectObserver> {
public:
    CUnigineProjectMgr();
    ~CUnigineProjectMgr() override;

    QString GetName() const override { return QString::fromLatin1(kProjectMgrName); }
    // Stops every running component load before the records go.
    bool UnInit() override;

    bool CreateProject(const SProjectCreateInfo& info, const QString& guid) override;
    bool CloseProject(const QString& guid, bool removeLocal) override;
    bool LoadProjects(const QStringList& guids) override;
    bool CloseProjects(const QStringList& guids) override;
    bool ClearProject(const QString& guid) override;
    bool ImportEngineScene(const QString& projGuid, const QString& path) override;
    QString ImportFbxModel(const QString& projGuid, const QString& path, const QString& fbxType) override;
    void GetFbxModelGuids(const QString& projGuid, const QString& fbxType, QStringList& out) override;
    bool ImportZkgModel(const QString& projGuid, const QString& path) override;
    bool AddModel(const QString& projGuid, const QString& modelGuid, const QString& sourceRoot) override;
    bool ReplaceModel(const QString& projGuid, const QString& modelGuid, const QString& otherModelGuid,
                      const QString& sourceRoot) override;
    ZKSmartDB::IZKDBProj* LoadModel(const QString& projGuid, const QString& modelGuid) override;
    void RemoveModel(const QString& projGuid, const QString& modelGuid) override;
    bool HasDwgModel(const QString& projGuid) override;
    // Of the service's list only GUID ids are opened.
    bool DownloadProject(const QStringList& guids, const QString& rootDir, bool login, bool bimMode) override;
    void OpenProjects(const QStringList& guids, const QString& rootDir, bool bimMode) override;
    bool LoginByToken(const QString& token, const QString& cookies) override;
    bool GetAllProjects(QList<QSharedPointer<IServerProjectModel>>& out) override;
    bool GetProjectGuids(QStringList& out) override;
    void GetMainProjects(QStringList& out) override;
    void GetProjectRecord(QSharedPointer<IServerProjectModel>& out, const QString& guid, bool open) override;
    bool GetLoadedGuids(QVector<QString>& out) override;
    QHash<QString, QString> GetProjectMap() override { return {}; }
    void SetProjMgrSwitch(bool on) override;
    void AddProjectObserver(IProjectObserver* observer) override;
    void RemoveProjectObserver(IProjectObserver* observer) override;
    bool GetBimMode() override;
    QString LastError() const override;

    // Tells the observers that the project's components are loaded.
    void NotifyProjectLoaded(const QString& projGuid);

private:
    // Keeps the reason and answers false.
    bool Refuse(const QString& reason);
    // The model database's reason of the call that failed.
    bool RefuseByDb();
    static QString NotOpen(const QString& guid);
    QSharedPointer<CServerProjectModel> Record(const QString& guid);
    bool IsLoaded(const QString& guid);
    void ForgetLoaded(const QString& guid);
    // A project no longer open is no main project either; false when it had no record.
    bool ForgetRecord(const QString& guid);
    bool IsMainType(const QString& type, bool bimMode) const;
    void AddMainProject(const QString& guid, const QString& type, bool bimMode);
    void ReloadComponents(const QString& projGuid);
    static ZKSmartDB::IZKDBProjMgr* DbProjMgr();
    // A model bound to the opened project, or null when it cannot be opened.
    static QSharedPointer<CServerProjectModel> MakeModel(const QString& guid);

    mutable std::recursive_mutex m_mutex;
    QString m_lastError;
    QStringList m_mainProjects;
    QMap<QString, QSharedPointer<CServerProjectModel>> m_records;
    QVector<QString> m_loaded;
    bool m_bimMode = false;
};

}  // namespace UNIGINE
}  // namespace QORA
