#pragma once

#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <string>

#include "plugins/engine/api/IServerProjectModel.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace QORA {
namespace UNIGINE {

// The registry name of the engine scene plug-in's project manager.
inline const char* const kProjectMgrName = "NWUNIGINEPROJECT_MGR";

// A project to create.
struct SProjectCreateInfo {
    std::wstring name;
    std::wstring type;
    std::wstring description;
    std::wstring creator;
    // The folder the project's own folder goes into.
    std::wstring rootDir;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition location;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transf;
};

// What the project manager tells; empty by default.
class IProjectObserver {
public:
    virtual ~IProjectObserver() = default;
    virtual void OnModelAdded(const QString& /*projGuid*/, const QString& /*modelGuid*/) {}
    virtual void OnModelReplaced(const QString& /*projGuid*/, const QString& /*modelGuid*/,
                                 const QString& /*otherModelGuid*/) {}
    virtual void OnModelRemoved(const QString& /*projGuid*/, const QString& /*modelGuid*/) {}
    // The project's components are loaded.
    virtual void OnProjectLoaded(const QString& /*projGuid*/) {}
    virtual void OnEngineSceneImported(const QString& /*projGuid*/) {}
    virtual void OnFbxModelImported(const QString& /*sceneObjectGuid*/) {}
    virtual void OnZkgModelImported(const QString& /*projGuid*/) {}
};

// The opened projects of the engine scene plug-in, one record (a server
// project model) per project GUID text. A project is a main project when its
// type is "CIM", or "BIM" in the BIM mode. Operations that need a record or the
// model database give false, "" or null, or do nothing, without them. UI thread.
class IUnigineProjectMgr {
public:
    // Creates the project in the database; false, with nothing left behind, when it cannot be opened.
    virtual bool CreateProject(const SProjectCreateInfo& info, const QString& guid) = 0;
    // Forgets the record; with removeLocal the project's local folder goes too.
    virtual bool CloseProject(const QString& guid, bool removeLocal) = 0;
    // Starts the background component load of each project, opening it first when needed.
    virtual bool LoadProjects(const QStringList& guids) = 0;
    // Unloads and closes the loaded ones of the projects; their files stay.
    virtual bool CloseProjects(const QStringList& guids) = 0;
    // Unloads a loaded project and takes its objects out of the database; the record stays.
    virtual bool ClearProject(const QString& guid) = 0;
    virtual bool ImportEngineScene(const QString& projGuid, const QString& path) = 0;
    // The GUID text of the new scene object, "" when the import failed.
    virtual QString ImportFbxModel(const QString& projGuid, const QString& path, const QString& fbxType) = 0;
    virtual void GetFbxModelGuids(const QString& projGuid, const QString& fbxType, QStringList& out) = 0;
    virtual bool ImportZkgModel(const QString& projGuid, const QString& path) = 0;
    // Attaches a copy of the BIM project found below sourceRoot.
    virtual bool AddModel(const QString& projGuid, const QString& modelGuid, const QString& sourceRoot) = 0;
    virtual bool ReplaceModel(const QString& projGuid, const QString& modelGuid, const QString& otherModelGuid,
                              const QString& sourceRoot) = 0;
    virtual ZKSmartDB::IZKDBProj* LoadModel(const QString& projGuid, const QString& modelGuid) = 0;
    virtual void RemoveModel(const QString& projGuid, const QString& modelGuid) = 0;
    virtual bool HasDwgModel(const QString& projGuid) = 0;
    // With login, also opens the projects of the service's list; nothing when
    // a main project is open already. True when a project is recorded.
    virtual bool DownloadProject(const QStringList& guids, const QString& rootDir, bool login, bool bimMode) = 0;
    virtual void OpenProjects(const QStringList& guids, const QString& rootDir, bool bimMode) = 0;
    virtual bool LoginByToken(const QString& token, const QString& cookies) = 0;
    virtual bool GetAllProjects(QList<QSharedPointer<IServerProjectModel>>& out) = 0;
    virtual bool GetProjectGuids(QStringList& out) = 0;
    virtual void GetMainProjects(QStringList& out) = 0;
    // The record of guid, or null; with open, the project is opened first when it has none.
    virtual void GetProjectRecord(QSharedPointer<IServerProjectModel>& out, const QString& guid, bool open) = 0;
    virtual bool GetLoadedGuids(QVector<QString>& out) = 0;
    // Always empty.
    virtual QHash<QString, QString> GetProjectMap() = 0;
    virtual void SetProjMgrSwitch(bool on) = 0;
    // Observers are borrowed; each is added once.
    virtual void AddProjectObserver(IProjectObserver* observer) = 0;
    virtual void RemoveProjectObserver(IProjectObserver* observer) = 0;
    virtual bool GetBimMode() = 0;
    // Why the last operation on a project or its models that failed answered
    // false, null or an empty GUID: "project <guid> is not open", "project
    // <guid> is not loaded", "the model database refused: " and its project
    // manager's last error, ... A later success leaves it as it was.
    virtual QString LastError() const = 0;
    virtual ~IUnigineProjectMgr() = default;
};

}  // namespace UNIGINE
}  // namespace QORA
