/*
 * Carries out three tool bar moves: flying to the chosen thing, bringing it in front of the camera
 * and setting it down on what lies below. Each picks its target first, mostly from the card and
 * then from the scene selection. Flights are handed to commands; the other two measure a bounding
 * box, turn it into a translation with the help of the engine's camera or a segment test, and
 * apply it. Components move through the component manager, a VXM project through its stored BIM
 * placement. An empty box or a missing manager ends a move without a change.
 */
#include "plugins/editor/core/SelectionMoves.h"

#include <set>
#include <string>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/BizSceneLinks.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "framework/kernel/IFramework.h"
#include "plugins/editor/comptree/ISelectorMgr.h"
#include "plugins/editor/comptree/TreeSelection.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/CInfoCardController.h"
#include "plugins/editor/core/CardLookups.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/comp/CompGuids.h"

namespace Terrix {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

// Landing looks for the ground down to this height, from just below the foot
// of the box: from the foot itself the segment meets the component's own base.
constexpr double kLandingDepth = -10000.0;
constexpr double kFootClearance = 0.01;

// What every move needs; null when one of them is missing.
struct MoveTools {
    QORA::UNIGINE::ICompMgr* comps = nullptr;
    ZKSmartUnigine::IZKUNEngineMgr* engine = nullptr;
    explicit operator bool() const { return comps && engine; }
};

// The scene manager is tested only for being there; without it the tools stay empty and the
// callers stop. The values in the last return must follow the member order of MoveTools.
MoveTools FindMoveTools() {
    if (!QORA::GetFramework()->GetMgrObject(QString::fromLatin1(BIZHUB::kBizSceneMgrName))) return {};
    return {BIZHUB::FindMgr<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName), FindEngineMgr()};
}

// A missing card and a card without such a component both give an empty string, so callers need
// one test.
QString CardBimComp(const CInfoCardController* card) {
    return card ? card->curBimModeCompGuid() : QString();
}

// The boxes of the models of the BIM project the component is bound to; empty without one.
CZKIMBoundingBox BoundBimBox(QORA::UNIGINE::IComp& comp) {
    // Stays empty when the component has no binding, the project has no record or the record fills
    // nothing in; callers take an empty box as nothing to move.
    CZKIMBoundingBox box;
    const QString bound = comp.GetParam(QORA::UNIGINE::kBindBimProjParam);
    auto* projects = BIZHUB::FindMgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName);
    if (bound.isEmpty() || !projects) return box;
    QSharedPointer<QORA::UNIGINE::IServerProjectModel> record;
    projects->GetProjectRecord(record, bound, false);
    if (record) record->GetBimBox(box);
    return box;
}

// One box diagonal ahead of the camera, from the box's middle.
CZKIMTransf AheadOfCamera(ZKSmartUnigine::IZKUNEngineMgr& engine, const CZKIMBoundingBox& box) {
    CZKIMVector direction, up;
    engine.GetCameraDirection(direction, up);
    // The first part brings the box's middle to the camera, the second pushes it forward by the
    // diagonal, so larger models stand further off. With the camera at (0,0,10), the middle at
    // (5,0,0), direction (0,1,0) and a diagonal of 4, the move is (-5,4,10) and the middle ends at
    // (0,4,10). This counts on a direction of length 1.
    const CZKIMVector move = (engine.GetCameraPosition() - box.MiddlePt()) + direction * box.HighPt().DistToPt(box.LowPt());
    return ZKIM::GeometryPrimitiveResource::translate_transf(move);
}

// Down (or up) to what lies straight below the middle of the box's foot; false when nothing does.
bool LandingOf(ZKSmartUnigine::IZKUNEngineMgr& engine, const CZKIMBoundingBox& box, CZKIMTransf& landing) {
    if (box.IsEmpty()) return false;
    // One point stands for the whole base: ground under the corners is not looked at.
    const CZKIMPosition foot(box.MiddlePt().GetX(), box.MiddlePt().GetY(), box.LowPt().GetZ());
    CZKIMPosition hit;
    const CZKIMPosition below(foot.GetX(), foot.GetY(), foot.GetZ() - kFootClearance);
    if (!engine.IntersectSegment(below, CZKIMPosition(foot.GetX(), foot.GetY(), kLandingDepth), hit)) return false;
    // Measured from the foot, not from the lowered start, so the base ends level with the hit. A
    // foot at 12 searches from 11.99 down; a hit at 3 gives a move of -9. Only a foot lying below
    // kLandingDepth makes the search run upwards.
    landing = ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(0, 0, hit.GetZ() - foot.GetZ()));
    return true;
}

// The whole move is a single call, so it is marked as the first step, as the first step of a gizmo
// drag is. The manipulators are updated afterwards, for the held component alone even when a
// subtree moved.
void MoveAndHold(QORA::UNIGINE::ICompMgr& comps, const QStringList& guids, const CZKIMTransf& move,
                 const QString& held) {
    comps.TransformComps(guids, move, true, true);
    BIZHUB::UpdateManipulators({held.toStdWString()});
}

// A component the scene selection is, when it is one that may be set down.
QORA::UNIGINE::IComp* LandableSelection(QORA::UNIGINE::ICompMgr& comps) {
    QString guid;
    QORA::UNIGINE::IComp* comp = GetSelectedSingleComp(guid) ? comps.GetComp(guid) : nullptr;
    if (!comp || comp->IsTileKind()) return nullptr;
    auto* projects = BIZHUB::FindMgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName);
    QSharedPointer<QORA::UNIGINE::IServerProjectModel> record;
    // Without a record the type stays empty and the component counts as landable; only the three
    // imported types below are refused.
    if (projects) projects->GetProjectRecord(record, comp->GetProjectGuid(), false);
    const QString type = record ? record->GetType() : QString();
    const bool imported = type == QLatin1String("MODEL") || type == QLatin1String("3DTILES") || type == QLatin1String("DWG");
    return imported ? nullptr : comp;
}

// The VXM project ahead of the camera, through the BIM project that holds it in the current project.
void BringVxmProjectAhead(ZKSmartUnigine::IZKUNEngineMgr& engine) {
    auto* selector = dynamic_cast<ISelectorMgr*>(QORA::GetFramework()->GetMgrObject(QString::fromLatin1(kSelectorMgrName)));
    const QString vxm = selector ? selector->selectedVxmProject() : QString();
    ZKSmartDB::IZKDBProjMgr* db = FindDbProjMgr();
    ZKSmartDB::IZKDBProj* model = vxm.isEmpty() || !db ? nullptr : db->OpenProj(QORA::UNIGINE::GuidOf(vxm), std::wstring());
    CZKIMBoundingBox box;
    if (!model || !model->GetBimResBox(box)) return;
    const CZKIMTransf move = AheadOfCamera(engine, box);
    BIZHUB::IProjectProxyMgr* proxy = FindProjectProxy();
    const BIZHUB::ProjectModel current = proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
    ZKSmartDB::IZKDBBimMgr* bims = current ? current->GetBimMgrFor(vxm) : nullptr;
    CZKIMTransf placement;
    // The placement is written only when the old one could be read; otherwise the move would be
    // applied to a default placement. The product has the same order as in a gizmo drag of a VXM
    // project.
    if (bims && bims->GetBimProjTransf(QORA::UNIGINE::GuidOf(vxm), placement))
        bims->SetBimProjTransf(QORA::UNIGINE::GuidOf(vxm), placement * move);
    BIZHUB::UpdateManipulators({});
}

}  // namespace

void FlyToSelection(const CInfoCardController* card) {
    // The first target found ends the function, so the scene selection counts only when the card
    // shows neither a component nor a VXM project.
    if (const QString bimComp = CardBimComp(card); !bimComp.isEmpty()) {
        ExecCommand("FLYTOCOMP", bimComp);
        return;
    }
    if (const QString vxm = card ? card->curVxmProjGuid() : QString(); !vxm.isEmpty()) {
        ExecCommand("FLYTOVXMPROJCENTER", vxm);
        return;
    }
    QString single;
    if (GetSelectedSingleComp(single)) ExecCommand("FLYTOCOMP", single);
}

void BringSelectionAhead(const CInfoCardController* card, bool bimMode) {
    const MoveTools tools = FindMoveTools();
    if (!tools) return;
    // In the BIM mode the card is not consulted: the target is the project chosen in the selector.
    if (bimMode) {
        BringVxmProjectAhead(*tools.engine);
        return;
    }
    const QString bimComp = CardBimComp(card);
    if (bimComp.isEmpty()) {
        ExecCommand("REPOSITION", QVariant());
        return;
    }
    QORA::UNIGINE::IComp* comp = tools.comps->GetComp(bimComp);
    const CZKIMBoundingBox box = comp ? BoundBimBox(*comp) : CZKIMBoundingBox();
    // An empty box has no usable middle or diagonal to compute a move from.
    if (box.IsEmpty()) return;
    MoveAndHold(*tools.comps, {bimComp}, AheadOfCamera(*tools.engine, box), bimComp);
}

void LandSelection(const CInfoCardController* card) {
    const MoveTools tools = FindMoveTools();
    if (!tools) return;
    CZKIMTransf landing;
    if (const QString bimComp = CardBimComp(card); !bimComp.isEmpty()) {
        QORA::UNIGINE::IComp* comp = tools.comps->GetComp(bimComp);
        if (comp && LandingOf(*tools.engine, BoundBimBox(*comp), landing))
            MoveAndHold(*tools.comps, {bimComp}, landing, bimComp);
        // Returns even when nothing was moved: a component on the card rules out falling back to
        // the scene selection.
        return;
    }
    QORA::UNIGINE::IComp* comp = LandableSelection(*tools.comps);
    if (!comp) return;
    CZKIMBoundingBox box;
    // Here the component's own subtree is measured, whereas the card's component above is measured
    // by its bound BIM project.
    tools.comps->GetSubtreeBox(comp->GetGuid(), box);
    if (!LandingOf(*tools.engine, box, landing)) return;
    QStringList moved;
    tools.comps->GetSubtreeGuids(comp->GetGuid(), moved);
    // Makes sure the component itself moves with its children, without listing it twice: for A
    // with the subtree list {B, C} the result is {B, C, A}.
    if (!moved.contains(comp->GetGuid())) moved.append(comp->GetGuid());
    MoveAndHold(*tools.comps, moved, landing, comp->GetGuid());
}

}  // namespace Terrix
