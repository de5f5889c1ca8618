/*
 * Lookups that the commands share, each walking from a registered manager to the object wanted and
 * giving null as soon as a link is missing. Nothing is cached, so a manager registered later is
 * found by the next call.
 */
#include "plugins/biz/EngineLookup.h"

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/engine/api/IZKUNContext.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IProjectProxyMgr.h"

namespace BIZHUB {

namespace {

// Goes from the database's project manager to its draw manager and on to the context; both engine
// lookups below start here.
ZKSmartUnigine::IZKUNContext* DbContext() {
    ZKSmartDB::IZKDBProjMgr* projects = FindDbProjMgr();
    ZKSmartDB::IZKDBDrawMgr* draw = projects ? projects->GetDrawMgr() : nullptr;
    return draw ? draw->GetContext() : nullptr;
}

}  // namespace

QORA::UNIGINE::IUnigineProjectMgr* FindProjectMgr() {
    return FindMgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName);
}

IProjectProxyMgr* FindProjectProxy() {
    return FindMgr<IProjectProxyMgr>(kProjectProxyMgrName);
}

ZKSmartUnigine::IZKUNEngineMgr* FindDbEngineMgr() {
    ZKSmartUnigine::IZKUNContext* context = DbContext();
    return context ? context->GetEngineMgr() : nullptr;
}

ZKSmartUnigine::IZKUNSceneManager* FindDbSceneManager() {
    ZKSmartUnigine::IZKUNContext* context = DbContext();
    return context ? context->GetSceneManager() : nullptr;
}

// The name is read as Latin-1, so command names must stay within it.
bool ExecCommand(const char* name, const QVariant& param) {
    return QORA::GetFramework()->GetCommandMgr()->Exec(QString::fromLatin1(name), param);
}

}  // namespace BIZHUB
