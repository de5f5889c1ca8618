/*
 * Moves or rotates the selected components by points picked in the scene. Three modes share one
 * frame: TakeComps() copies the selection, EnterPickMode() switches snapping on and the selector
 * off and creates the pick job, and EndMode() undoes this and selects the components again.
 * Between them the job's signals drive the slots, which keep the reference point in m_point and
 * show it with a marker sphere. m_active lets only one mode run at a time, and all changes to the
 * components go through MoveComps().
 */
#include "plugins/editor/core/CPosTranslateMgr.h"

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/model/CZKDBModVirObj.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/interaction/virtual/IZKUNVirVisulizer.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/scene/manager/IZKUNSnapMgr.h"
#include "platform/geomodel/CZKIMPolyline.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IBizSceneMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/editor/comptree/IInfoCard.h"
#include "plugins/editor/comptree/ISelectorMgr.h"
#include "plugins/editor/core/CCompTranslator.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/CPickPoint.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/InfoCardLookup.h"
#include "plugins/editor/core/ManipulatorProcesses.h"
#include "plugins/editor/core/TransfAtPoint.h"
#include "plugins/engine/api/ICompMgr.h"

namespace Terrix {

namespace {

using DatumMouseMode = CEditorContextMgr::MouseOperationMode;

// Below this distance a second pick is the first point again.
constexpr double kSamePoint = 0.001;
const ZKSmartZkg::SZKLGZkgClr kLineColour(255, 0, 0, 255);

// Null while there is no engine scene, so callers test it.
ZKSmartUnigine::IZKUNSnapMgr* SnapMgr() {
    ZKSmartUnigine::IZKUNSceneManager* scene = BIZHUB::FindEngineSceneMgr();
    return scene ? scene->GetSnapMgr() : nullptr;
}

void SetMouseMode(DatumMouseMode mode) {
    if (auto* context = BIZHUB::FindMgr<CEditorContextMgr>(kEditorContextMgrName))
        context->setMouseMode(mode);
}

BIZHUB::ProjectModel ProxyCurrentProject() {
    auto* proxy = BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(kProjectProxyMgrName);
    return proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
}

// The gizmos go back to moving the selection.
void RestoreDefaultProcess() {
    BIZHUB::IBizSceneMgr* scene = BIZHUB::FindBizSceneMgr();
    if (const std::shared_ptr<BIZHUB::ISceneManipulatorMgr> gizmos =
            scene ? scene->GetManipulatorMgr(false) : nullptr)
        gizmos->SetProcess(gizmos->GetDefaultProcess(), false);
}

void SetSelectorEnabled(bool enabled) {
    if (const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector())
        selector->SetEnable(enabled);
}

}  // namespace

CPosTranslateMgr::CPosTranslateMgr()
    : m_process(std::make_unique<CTranslatorManipulatorProcess>()),
      m_translator(std::make_unique<CCompTranslator>()) {}

// The job is deleted at once and not with deleteLater, so it leaves the command manager before the
// other members go. Without a job this deletes a null pointer, which does nothing.
CPosTranslateMgr::~CPosTranslateMgr() {
    m_comps.clear();
    delete m_pickJob.data();
    m_lineObj.reset();
    m_translator.reset();
    m_process.reset();
}

QString CPosTranslateMgr::GetName() const {
    return QString::fromLatin1(kPosTranslateMgrName);
}

// Empty until a point is captured, then two decimals per axis: (1, 2.5, 3) reads "1.00, 2.50,
// 3.00".
QString CPosTranslateMgr::capturePoint() const {
    if (!m_pointCaptured) return QString();
    const auto number = [](double value) { return QString::number(value, 'f', 2); };
    return number(m_point.GetX()) + QStringLiteral(", ") + number(m_point.GetY()) + QStringLiteral(", ") +
           number(m_point.GetZ());
}

// Takes a fresh copy of the selection, so the mode keeps its targets whatever is selected later.
// False means that there is nothing to move, and the start methods then leave everything as it
// was.
bool CPosTranslateMgr::TakeComps() {
    m_comps.clear();
    m_hasBimMode = false;
    const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector();
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    if (!selector || !comps) return false;
    QList<QString> selected;
    selector->GetSelectedCompIds(selected);
    m_comps = selected;
    for (const QString& guid : m_comps) {
        QORA::UNIGINE::IComp* comp = comps->GetComp(guid);
        if (!comp) continue;
        // One model project or tile component in the selection refuses the whole selection, not
        // just itself.
        if (comp->IsModelProject() || comp->IsTileKind()) {
            m_comps.clear();
            break;
        }
        if (comp->IsBimMode()) m_hasBimMode = true;
    }
    return !m_comps.isEmpty();
}

// Call it only after TakeComps() succeeded and with no mode active, since it overwrites m_pickJob.
// The caller connects the slots of its mode to the returned job.
CPickPoint* CPosTranslateMgr::EnterPickMode(int trackMouse) {
    if (ZKSmartUnigine::IZKUNSnapMgr* snap = SnapMgr()) {
        snap->SetEnable(true);
        snap->SetSnapTypes({ZKSmartUnigine::kSnapEndpoint, ZKSmartUnigine::kSnapIntersection,
                            ZKSmartUnigine::kSnapMidpoint});
    }
    SetMouseMode(DatumMouseMode::SelectMode);
    if (IInfoCard* card = FindInfoCard()) card->showProjCard();
    SetSelectorEnabled(false);
    m_pointCaptured = false;
    m_rotateStarted = false;
    m_active = true;
    m_pickJob = new CPickPoint(trackMouse);
    return m_pickJob;
}

// Moves by typed coordinates: onMoveByPoint captures the reference point and moveTargetComp shifts
// from there. Escape only drops the point; the mode itself goes on.
void CPosTranslateMgr::startTranslate() {
    if (m_active || !TakeComps()) return;
    CPickPoint* job = EnterPickMode(0);
    connect(job, &CPickPoint::pickOutPoint, this, &CPosTranslateMgr::onMoveByPoint);
    connect(job, &CPickPoint::escEvent, this, &CPosTranslateMgr::ClearCapturedPoint);
}

// Moves by two picks, the reference point and then its target. Mouse tracking is on so that
// onMoveMouseMove can draw the line between them.
void CPosTranslateMgr::moveByDatumPoint() {
    if (m_active || !TakeComps()) return;
    CPickPoint* job = EnterPickMode(1);
    connect(job, &CPickPoint::pickOutPoint, this, &CPosTranslateMgr::onMovePickout);
    connect(job, &CPickPoint::escEvent, this, &CPosTranslateMgr::onMovePickEsc);
    connect(job, &CPickPoint::mouseMoveEvent, this, &CPosTranslateMgr::onMoveMouseMove);
}

// Rotates about a picked point: onRotatePickout puts the manipulator on the marker, and its steps
// then arrive in RotateStep.
void CPosTranslateMgr::rotateByDatumPoint() {
    if (m_active || !TakeComps()) return;
    CPickPoint* job = EnterPickMode(0);
    connect(job, &CPickPoint::pickOutPoint, this, &CPosTranslateMgr::onRotatePickout);
    connect(job, &CPickPoint::escEvent, this, &CPosTranslateMgr::onRotatePickEsc);
}

void CPosTranslateMgr::PlaceMarker(const CZKIMPosition& point) {
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    const BIZHUB::ProjectModel project = ProxyCurrentProject();
    if (!comps || !project) return;
    const bool wasMarked = isSelectPoint();
    // The sphere's scene object carries its placement, so a marker moves by being made again.
    if (wasMarked) comps->DeleteComps({m_markerGuid}, false);
    QORA::UNIGINE::IComp* marker = comps->CreateSphereComp(
        project->GetGuid(), ZKIM::GeometryPrimitiveResource::translate_transf(point.AsVector()));
    // The new sphere has its own GUID, so whatever was attached to the old marker must be attached
    // again. If none could be made the GUID is empty, which means no marker.
    m_markerGuid = marker ? marker->GetGuid() : QString();
    // Replacing one marker by another is no change of state and stays silent.
    if (wasMarked != isSelectPoint()) emit isSelectPointChanged();
}

void CPosTranslateMgr::deleteMarker() {
    if (m_markerGuid.isEmpty()) return;
    if (QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr()) comps->DeleteComps({m_markerGuid}, false);
    m_markerGuid.clear();
    emit isSelectPointChanged();
}

void CPosTranslateMgr::onMoveByPoint(double x, double y, double z) {
    // A snapped point that belongs to no object is ignored, and an earlier captured point stays.
    if (!m_pickJob || !m_pickJob->lastPickOnObject()) return;
    m_point = CZKIMPosition(x, y, z);
    PlaceMarker(m_point);
    m_pointCaptured = true;
    emit capturePointChanged();
}

void CPosTranslateMgr::ClearCapturedPoint() {
    deleteMarker();
    m_pointCaptured = false;
    emit capturePointChanged();
}

// Applies one transform to all the targets. Callers set notifyBefore for the first transform of an
// operation and leave it off for the steps that follow.
void CPosTranslateMgr::MoveComps(const CZKIMTransf& t, bool notifyBefore) {
    if (QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr())
        comps->TransformComps(m_comps, t, notifyBefore, m_comps.size() == 1);
}

// Shifts the targets so that the captured point lands on the typed position; it does nothing
// before a point is captured. Plane coordinates become local by subtracting the project's centre:
// typed (500100, 20, 5) with centre (500000, 0, 0) gives (100, 20, 5), and from a captured (90,
// 20, 5) the shift is (10, 0, 0).
void CPosTranslateMgr::moveTargetComp(bool bIsGeoCoor, double longitude, double latitude, double heigh) {
    const BIZHUB::ProjectModel project = ProxyCurrentProject();
    ZKSmartDB::IZKDBProj* db = project ? project->GetProject() : nullptr;
    if (!db || !m_pointCaptured) return;
    const CZKIMPosition typed(longitude, latitude, heigh);
    const CZKIMPosition target =
        bIsGeoCoor ? db->CvtGeoToLocal(typed) : typed - db->GetCenterPlanePt().AsVector();
    MoveComps(ZKIM::GeometryPrimitiveResource::translate_transf(target - m_point), true);
}

void CPosTranslateMgr::onMovePickout(double x, double y, double z) {
    const CZKIMPosition picked(x, y, z);
    // The first pick only sets the reference point. Without a draw context there is no guide line,
    // but the picks work the same.
    if (!m_pointCaptured) {
        PlaceMarker(picked);
        ZKSmartDB::IZKDBProjMgr* db = BIZHUB::FindDbProjMgr();
        ZKSmartDB::IZKDBDrawMgr* draw = db ? db->GetDrawMgr() : nullptr;
        if (draw && draw->GetContext())
            m_lineObj = std::make_unique<ZKSmartDB::CZKDBModVirObj>(draw->GetContext(),
                                                                    ZKSmartUnigine::IZKUNVirObj::Visualizer);
        m_pointCaptured = true;
        m_point = picked;
        emit capturePointChanged();
        return;
    }
    // A repeated click on the reference point would be a move by nothing and end the mode, so the
    // job keeps waiting for a real target.
    if (m_point.DistToPt(picked) <= kSamePoint) return;
    // From (10, 0, 0) to a pick at (15, 2, 0) the targets shift by (5, 2, 0).
    MoveComps(ZKIM::GeometryPrimitiveResource::translate_transf(picked - m_point), true);
    EndMode();
}

void CPosTranslateMgr::onMoveMouseMove(int x, int y) {
    ZKSmartUnigine::IZKUNVirVisulizer* line = m_lineObj ? m_lineObj->GetVirVisulizer() : nullptr;
    ZKSmartUnigine::IZKUNEngineMgr* engine = BIZHUB::FindEngineMgr();
    if (!m_pointCaptured || !line || !engine) return;
    CZKIMPosition under;
    engine->PickPoint(x, y, under);
    // Clearing first leaves a single segment, from the reference point to the pointer, instead of
    // one per mouse move.
    line->Clear();
    line->AddPolyline(ZKIM::GeometryPrimitiveResource::CZKIMPolyline({m_point, under}), kLineColour);
}

// The marker has to be placed before Attach, which needs its GUID, and each new pick attaches the
// process to the new marker. m_processAttached tells EndMode to give the gizmos back.
void CPosTranslateMgr::onRotatePickout(double x, double y, double z) {
    SetMouseMode(DatumMouseMode::RotateMode);
    PlaceMarker(CZKIMPosition(x, y, z));
    m_process->Attach(m_markerGuid, 0);
    m_processAttached = true;
    m_process->SetMode(1);
    // The callback holds this; the process belongs to this object and is destroyed with it.
    m_process->SetCallback([this](const CZKIMTransf& step) { RotateStep(step); });
}

void CPosTranslateMgr::RotateStep(const CZKIMTransf& step) {
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    if (!comps) return;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    // The pivot is the middle of the marker's box, read anew at each step.
    comps->GetSubtreeBox(m_markerGuid, box);
    // Only the first step asks for the notification before the change, so a drag of many steps
    // raises it once.
    MoveComps(AdjustTransfAtPoint(box.MiddlePt(), step), !m_rotateStarted);
    m_rotateStarted = true;
}

void CPosTranslateMgr::cancelTranslate() {
    EndMode();
}

// The transforms were applied as they came in, so there is nothing left to commit.
void CPosTranslateMgr::finishTranslate() {
    EndMode();
}

// Also runs from inside the job's own signal, when onMovePickout has its second point.
void CPosTranslateMgr::EndMode() {
    if (m_pickJob) {
        // The job may still be on the call stack, so it is deleted later; disconnecting it keeps
        // events that arrive until then from reaching the slots.
        m_pickJob->disconnect();
        m_pickJob->deleteLater();
    }
    m_pickJob = nullptr;
    m_lineObj.reset();
    m_pointCaptured = false;
    m_rotateStarted = false;
    emit capturePointChanged();
    if (ZKSmartUnigine::IZKUNSnapMgr* snap = SnapMgr()) snap->SetEnable(false);
    SetMouseMode(DatumMouseMode::SelectMode);
    if (m_processAttached) RestoreDefaultProcess();
    m_processAttached = false;
    SetSelectorEnabled(true);
    deleteMarker();
    // Without an active mode m_comps may be left from an earlier one, and selecting it would
    // replace the current selection.
    if (m_active && !m_comps.isEmpty()) {
        auto* selectorMgr = BIZHUB::FindMgr<ISelectorMgr>(kSelectorMgrName);
        const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector();
        // A selection with a BIM component goes back through the selector manager, which takes the
        // whole list; otherwise the scene selector gets the GUIDs as a set.
        if (m_hasBimMode && selectorMgr) {
            selectorMgr->selectExpandingBim(m_comps);
        } else if (selector && !m_hasBimMode) {
            std::set<std::wstring> ids;
            for (const QString& guid : m_comps) ids.insert(guid.toStdWString());
            selector->SelectComps(ids);
        }
    }
    // Cleared last, because the reselection above depends on it.
    m_active = false;
}

}  // namespace Terrix
