/*
 * Finds the current database project and puts scene objects into it or takes them out again.
 * Adding pairs the object with a fresh component, and removal takes both back by their GUIDs.
 */
#include "plugins/biz/ProjectSceneObject.h"

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/model/CZKDBMod.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/biz/SceneLookup.h"

namespace BIZHUB {

ZKSmartDB::IZKDBProj* FindCurrentDbProject() {
    auto* proxy = FindMgr<IProjectProxyMgr>(kProjectProxyMgrName);
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> current = proxy ? proxy->GetCurProject() : nullptr;
    return current ? current->GetProject() : nullptr;
}

// Takes over mod, which must not be null: on failure it is deleted here, so the caller must drop
// its pointer when null comes back. The component is attached before the project receives the
// object.
ZKSmartDB::IZKDBComp* AddToProject(ZKSmartDB::IZKDBProj* project, ZKSmartDB::CZKDBMod* mod) {
    ZKSmartDB::IZKDBProjMgr* projMgr = FindDbProjMgr();
    ZKSmartDB::IZKDBComp* comp = projMgr ? projMgr->CreateComp(project) : nullptr;
    if (!comp) {
        delete mod;
        return nullptr;
    }
    mod->AddComp(comp);
    projMgr->AddMod(project, mod);
    return comp;
}

// Either pointer may be null, and the other is still removed.
void RemoveFromProject(ZKSmartDB::CZKDBMod* mod, ZKSmartDB::IZKDBComp* comp) {
    ZKSmartDB::IZKDBProjMgr* projMgr = FindDbProjMgr();
    if (!projMgr) return;
    if (mod) projMgr->RemoveMod(mod->GetGuid());
    if (comp) projMgr->RemoveComp(comp->GetGuid());
}

ZKSmartZkg::SZKLGZkgClr ZkgColor(const QColor& color) {
    return ZKSmartZkg::SZKLGZkgClr(std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue()),
                                   std::uint8_t(color.alpha()));
}

}  // namespace BIZHUB
