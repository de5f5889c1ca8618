// The look of the open projects: the main project translucent white while a
// sub-project is entered, the resets of colours, visibility and selection,
// and the engine's shadows.
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/host/director/IZKUNDirector.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "plugins/biz/BizSceneLinks.h"
#include "plugins/biz/CProjectProxyMgr.h"
#include "plugins/biz/EngineLookup.h"
#include "plugins/engine/api/ICompVisibleMgr.h"

namespace BIZHUB {

namespace {

// An alpha of 45 out of 255 leaves the components about 18 % opaque.
const QColor kGhostColor(255, 255, 255, 45);
const QColor kNoColor(0, 0, 0, 0);

void SetPatchTransparent(bool on) {
    if (ZKSmartUnigine::IZKUNSceneManager* scene = FindDbSceneManager()) scene->SetPatchTransparent(on);
}

}  // namespace

// Collects what both entering and leaving a sub-project act on, so that LeaveSubLook addresses the
// same components EnterSubLook changed. It returns false if either project, the component manager
// or the host component is missing, and callers must then not use the results.
bool CProjectProxyMgr::SubLookParts(const SProjStackItem& item, QORA::UNIGINE::IComp*& host, QStringList& ghosts,
                                    QStringList& bimComps) {
    const ProjectModel main = ModelOf(MainItem().guid, false);
    const ProjectModel sub = ModelOf(item.guid, false);
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!main || !sub || !comps) return false;
    host = comps->GetComp(sub->GetValue(L"Pa_SubProjCompID"));
    if (!host) return false;
    const QString mainGuid = main->GetGuid();
    comps->GetDescendantCompGuids(mainGuid, ghosts, QString());
    comps->GetBoundBimCompGuids(mainGuid, bimComps);
    // The bound BIM components join the ghosts so that they are coloured too; the separate list
    // remains for the test in EnterSubLook.
    ghosts += bimComps;
    return true;
}

void CProjectProxyMgr::EnterSubLook(const SProjStackItem& item) {
    // The flag makes a second entry do nothing until LeaveSubLook has reset it.
    if (!item.isSubProject || m_subViewActive) return;
    QORA::UNIGINE::IComp* host = nullptr;
    QStringList ghosts, bimComps;
    if (!SubLookParts(item, host, ghosts, bimComps)) return;
    host->SetVisible(false, true);
    if (!bimComps.isEmpty()) SetPatchTransparent(true);
    FindCompMgr()->SetCompsColor(kGhostColor, ghosts);
    // Set only after the look has really been changed, so LeaveSubLook never tries to undo an
    // entry that stopped early.
    m_subViewActive = true;
}

void CProjectProxyMgr::LeaveSubLook(const SProjStackItem& item) {
    // Comes before the tests, so the scene selection is emptied even when the item left is not a
    // sub-project.
    SelectSceneComps({});
    if (!item.isSubProject || !m_subViewActive) return;
    QORA::UNIGINE::IComp* host = nullptr;
    QStringList ghosts, bimComps;
    if (!SubLookParts(item, host, ghosts, bimComps)) return;
    host->SetVisible(true, true);
    SetPatchTransparent(false);
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    comps->SetCompsColor(kNoColor, ghosts);
    comps->ClearCompsColor(ghosts);
    m_subViewActive = false;
    // Runs last, once the ghost colours are gone and the host is visible again, to reset the
    // project being left.
    RestoreLook(item);
}

void CProjectProxyMgr::RestoreLook(const SProjStackItem& item) {
    QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
    // Outside BIM mode the project's whole component tree is reset, then the direct children of
    // each project bound to it. In BIM mode, or without a project manager, only the item's own
    // direct children are.
    if (projects && !projects->GetBimMode()) {
        ResetScene(item.guid);
        for (const QString& bound : item.boundProjects) ResetBim(bound);
    } else {
        ResetBim(item.guid);
    }
    QORA::UNIGINE::IUnigineContextMgr* contexts = FindContextMgr();
    ZKSmartUnigine::IZKUNContext* context = contexts ? contexts->GetEngineContext() : nullptr;
    ZKSmartUnigine::IZKUNSceneManager* scene = context ? context->GetSceneManager() : nullptr;
    if (scene) scene->ClearSelection();
}

// Makes all descendants of the given project pickable, visible and uncoloured. Visibility goes
// through the current project's manager, which need not belong to the project named by guid;
// without that manager the colours are still cleared.
void CProjectProxyMgr::ResetScene(const QString& guid) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    const ProjectModel current = GetCurProject();
    if (!comps || !current) return;
    QList<QORA::UNIGINE::IComp*> found;
    comps->GetDescendantComps(guid, found, QString());
    QStringList guids;
    for (QORA::UNIGINE::IComp* comp : found) {
        guids.append(comp->GetGuid());
        comp->SetPickable(true);
    }
    if (QORA::UNIGINE::ICompVisibleMgr* visibility = current->GetCompVisibleMgr())
        visibility->SetCompsVisible(guids, true);
    QStringList all;
    comps->GetDescendantCompGuids(guid, all, QString());
    comps->ClearCompsColor(all);
}

// Differs from ResetScene in taking only direct children, deselecting each of them, and setting
// the transparent colour before clearing.
void CProjectProxyMgr::ResetBim(const QString& guid) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    const ProjectModel current = GetCurProject();
    if (!comps || !current) return;
    QList<QORA::UNIGINE::IComp*> found;
    comps->GetChildComps(guid, found);
    QStringList guids;
    for (QORA::UNIGINE::IComp* comp : found) {
        guids.append(comp->GetGuid());
        comp->SetPickable(true);
        comp->SetSelected(false);
    }
    if (QORA::UNIGINE::ICompVisibleMgr* visibility = current->GetCompVisibleMgr())
        visibility->SetCompsVisible(guids, true);
    QStringList children;
    comps->GetChildCompGuids(guid, children);
    comps->SetCompsColor(kNoColor, children);
    comps->ClearCompsColor(children);
}

void CProjectProxyMgr::SetShadows(bool on) {
    // Does nothing while there is no director to take the console command.
    if (ZKSmartUnigine::IZKUNDirector* director = ZKSmartUnigine::GetIUNDirector())
        director->RunConsoleCommand(on ? L"render_shadows 1" : L"render_shadows 0");
}

}  // namespace BIZHUB
