/*
 * Resolves the managers and projects the cards work on, each function walking its chain from the
 * start and stopping with null at the first missing link. Nothing is cached here, so a caller gets
 * what is registered at that moment and should ask again instead of keeping the pointer. Database
 * managers are reached from the director, the current and main projects from the proxy.
 */
#include "plugins/editor/core/CardLookups.h"

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/engine/api/IZKUNContext.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/IFloorInfoMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/engine/comp/CompGuids.h"

namespace Terrix {

BIZHUB::IProjectProxyMgr* FindProjectProxy() {
    return BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName);
}

BIZHUB::FLOORINFO::IFloorInfoMgr* FindFloorInfoMgr() {
    return BIZHUB::FindMgr<BIZHUB::FLOORINFO::IFloorInfoMgr>(BIZHUB::kFloorInfoMgrName);
}

ZKSmartDB::IZKDBProjMgr* FindDbProjMgr() {
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    return director ? director->GetProjMgr() : nullptr;
}

ZKSmartDB::IZKDBProj* OpenDbProject(const QString& guid) {
    ZKSmartDB::IZKDBProjMgr* projects = FindDbProjMgr();
    // The text is converted to the GUID form that OpenProj takes; the second argument is passed as
    // an empty string.
    return projects ? projects->OpenProj(QORA::UNIGINE::GuidOf(guid), std::wstring()) : nullptr;
}

ZKSmartDB::IZKDBProj* CurrentDbProject() {
    BIZHUB::IProjectProxyMgr* proxy = FindProjectProxy();
    // An empty record stands in for a missing proxy, so the one test below covers both a missing
    // proxy and no current project.
    const BIZHUB::ProjectModel record = proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
    return record ? record->GetProject() : nullptr;
}

ZKSmartDB::IZKDBProj* MainDbProject() {
    BIZHUB::IProjectProxyMgr* proxy = FindProjectProxy();
    const BIZHUB::ProjectModel record = proxy ? proxy->GetMainProject() : BIZHUB::ProjectModel();
    return record ? record->GetProject() : nullptr;
}

ZKSmartUnigine::IZKUNContext* FindDrawContext() {
    ZKSmartDB::IZKDBProjMgr* projects = FindDbProjMgr();
    // The draw manager hangs off the project manager, so a missing director also ends in null
    // here.
    ZKSmartDB::IZKDBDrawMgr* draw = projects ? projects->GetDrawMgr() : nullptr;
    return draw ? draw->GetContext() : nullptr;
}

ZKSmartUnigine::IZKUNEngineMgr* FindEngineMgr() {
    ZKSmartUnigine::IZKUNContext* context = FindDrawContext();
    return context ? context->GetEngineMgr() : nullptr;
}

}  // namespace Terrix
