#pragma once

// How the component manager reaches its projects: the engine scene plug-in's
// project manager through the framework, a project's record there, and the
// model database's project manager.
#include <QSharedPointer>
#include <QString>

namespace ZKSmartDB {
class IZKDBProj;
class IZKDBProjMgr;
}  // namespace ZKSmartDB

namespace QORA {
namespace UNIGINE {

class IServerProjectModel;
class IUnigineProjectMgr;

namespace CompProjects {

// What a creator needs of a loaded project.
struct ProjectContext {
    QSharedPointer<IServerProjectModel> record;
    ZKSmartDB::IZKDBProj* dbProject = nullptr;
    ZKSmartDB::IZKDBProjMgr* dbMgr = nullptr;
};

// Null when the framework has no engine scene project manager.
IUnigineProjectMgr* ProjectMgr();
// Null when the project is not loaded (with open, when it cannot be opened either).
QSharedPointer<IServerProjectModel> Record(const QString& projGuid, bool open);
// The record (null when not loaded), its database project and the model
// database's project manager; the last two are null without a record.
ProjectContext ContextOf(const QString& projGuid);
ZKSmartDB::IZKDBProjMgr* DbProjMgr();

}  // namespace CompProjects
}  // namespace UNIGINE
}  // namespace QORA
