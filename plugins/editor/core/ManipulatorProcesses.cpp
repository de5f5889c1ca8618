/*
 * Three processes drive the scene gizmo through the same steps: Attach stores or selects the
 * target and registers the object as the gizmo's process, GetTransform says where the gizmo
 * stands, and OnTransforming receives each drag step. They differ in what a step changes: the
 * selected components, a project's stored placement, or nothing but a callback. The managers are
 * looked up again in each call, and a missing one gives the identity transform or a call without
 * effect.
 */
#include "plugins/editor/core/ManipulatorProcesses.h"

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IBizSceneMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/editor/comptree/DbGuids.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/engine/api/ICompMgr.h"

namespace Terrix {

namespace {

using BIZHUB::IManipulatorProcess;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::translate_transf;

std::shared_ptr<BIZHUB::ISceneManipulatorMgr> Gizmos() {
    BIZHUB::IBizSceneMgr* scene = BIZHUB::FindBizSceneMgr();
    return scene ? scene->GetManipulatorMgr(true) : nullptr;
}

}  // namespace

// The ids are ignored; the place comes from the live selection. The result is a pure translation:
// a box from (0,0,0) to (4,2,6) puts the gizmo at (2,1,3).
IManipulatorProcess::CZKIMTransf CBimProjManipulatorProcess::GetTransform(const std::set<std::wstring>&) {
    const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector();
    if (!selector) return CZKIMTransf();
    CZKIMBoundingBox box;
    selector->GetSelectionBox(box);
    if (box.IsEmpty()) return CZKIMTransf();
    return translate_transf(box.MiddlePt().AsVector());
}

// The selection is read again at each step, so a step acts on what is selected at that moment. The
// last argument is true when exactly one component moves.
void CBimProjManipulatorProcess::OnTransforming(bool first, CZKIMTransf delta) {
    const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector();
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    if (!selector || !comps) return;
    QList<QString> guids;
    selector->GetSelectedCompIds(guids);
    if (guids.isEmpty()) return;
    comps->TransformComps(guids, delta, first, guids.size() == 1);
}

// Selecting has to come before SetProcess: the process holds only until the next selection change,
// so the reverse order could end it at once. With no ids the present selection stays.
void CBimProjManipulatorProcess::Attach(const std::set<std::wstring>& ids) {
    if (!ids.empty())
        if (const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector())
            selector->SelectComps(ids);
    if (const std::shared_ptr<BIZHUB::ISceneManipulatorMgr> gizmos = Gizmos()) gizmos->SetProcess(this, true);
}

IManipulatorProcess::CZKIMTransf CVxmProjManipulatorProcess::GetTransform(const std::set<std::wstring>&) {
    ZKSmartDB::IZKDBProjMgr* db = m_projectGuid.isEmpty() ? nullptr : BIZHUB::FindDbProjMgr();
    ZKSmartDB::IZKDBProj* project = db ? db->OpenProj(DbGuid(m_projectGuid), std::wstring()) : nullptr;
    CZKIMBoundingBox box;
    if (!project || !project->GetBimResBox(box) || box.IsEmpty()) return CZKIMTransf();
    return translate_transf(box.MiddlePt().AsVector());
}

// Each step is multiplied onto the placement read back from the project, so delta must be the move
// since the previous step, not since the drag began. Two steps of 2 and 3 along x add up to 5.
void CVxmProjManipulatorProcess::OnTransforming(bool, CZKIMTransf delta) {
    auto* proxy = BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(kProjectProxyMgrName);
    if (m_projectGuid.isEmpty() || !proxy || !BIZHUB::FindBizSceneMgr()) return;
    const BIZHUB::ProjectModel current = proxy->GetCurProject();
    ZKSmartDB::IZKDBBimMgr* bim = current ? current->GetBimMgrFor(m_projectGuid) : nullptr;
    if (!bim) return;
    const ZKSmartFormat::SZKFTGuid guid = DbGuid(m_projectGuid);
    CZKIMTransf placement;
    bim->GetBimProjTransf(guid, placement);
    bim->SetBimProjTransf(guid, placement * delta);
}

// The GUID is stored before registering, so a GetTransform call made during SetProcess already
// finds the new project.
void CVxmProjManipulatorProcess::Attach(const QString& projectGuid) {
    m_projectGuid = projectGuid;
    if (const std::shared_ptr<BIZHUB::ISceneManipulatorMgr> gizmos = Gizmos()) gizmos->SetProcess(this, true);
}

IManipulatorProcess::CZKIMTransf CTranslatorManipulatorProcess::GetTransform(const std::set<std::wstring>&) {
    QORA::UNIGINE::ICompMgr* comps = m_compGuid.isEmpty() ? nullptr : BIZHUB::FindCompMgr();
    QORA::UNIGINE::IComp* comp = comps ? comps->GetComp(m_compGuid) : nullptr;
    if (!comp) return CZKIMTransf();
    // A primitive's scene object may carry the placement: then the gizmo stands at the centre of its box.
    CZKIMBoundingBox box;
    comps->GetSubtreeBox(m_compGuid, box);
    // An identity transform alone would put the gizmo at the origin. With a box from (10,0,0) to
    // (14,2,2) it stands at (12,1,1) instead; an empty box falls back to the component's own
    // transform.
    if (comp->GetTransf().identity() && !box.IsEmpty()) return translate_transf(box.MiddlePt().AsVector());
    return comp->GetTransf();
}

// The component is not moved here; that is left to the callback. The test is needed because
// calling an empty std::function throws.
void CTranslatorManipulatorProcess::OnTransforming(bool, CZKIMTransf delta) {
    if (m_callback) m_callback(delta);
}

void CTranslatorManipulatorProcess::Attach(const QString& compGuid, int mode) {
    m_compGuid = compGuid;
    m_mode = mode;
    const std::shared_ptr<BIZHUB::ISceneManipulatorMgr> gizmos = Gizmos();
    if (!gizmos) return;
    gizmos->SetProcess(this, true);
    ShowOnComp();
}

void CTranslatorManipulatorProcess::SetMode(int mode) {
    m_mode = mode;
    ShowOnComp();
}

void CTranslatorManipulatorProcess::ShowOnComp() {
    if (const std::shared_ptr<BIZHUB::ISceneManipulatorMgr> gizmos = Gizmos())
        gizmos->UpdateManipulators({m_compGuid.toStdWString()});
}

}  // namespace Terrix
