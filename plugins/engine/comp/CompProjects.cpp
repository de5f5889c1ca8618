/*
 * Looks up project records through the manager registered in the framework and bundles them with
 * the database handles a creator works on. The managers are resolved anew on each call, nothing is
 * cached here.
 */
#include "plugins/engine/comp/CompProjects.h"

#include "core/db/director/CZKDBDirector.h"
#include "framework/kernel/IFramework.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"

namespace QORA {
namespace UNIGINE {
namespace CompProjects {

IUnigineProjectMgr* ProjectMgr()
{
    // The cast yields null both for a null pointer and for an object of another type, and Record
    // tests for that.
    return dynamic_cast<IUnigineProjectMgr*>(GetFramework()->GetMgrObject(QString::fromLatin1(kProjectMgrName)));
}

QSharedPointer<IServerProjectModel> Record(const QString& projGuid, bool open)
{
    QSharedPointer<IServerProjectModel> record;
    if (IUnigineProjectMgr* mgr = ProjectMgr()) mgr->GetProjectRecord(record, projGuid, open);
    return record;
}

ZKSmartDB::IZKDBProjMgr* DbProjMgr()
{
    return ZKSmartDB::GetIDBDirector()->GetProjMgr();
}

ProjectContext ContextOf(const QString& projGuid)
{
    ProjectContext context;
    // Passing false means that asking for a context does not ask for the project to be opened.
    context.record = Record(projGuid, false);
    if (!context.record) return context;
    context.dbProject = context.record->GetProject();
    context.dbMgr = DbProjMgr();
    return context;
}

}  // namespace CompProjects
}  // namespace UNIGINE
}  // namespace QORA
