// The edits the property card commits: names, templates, moves and
// rotations, camera binding, decal display and the datum-point tools.
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>

#include <algorithm>
#include <set>
#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/providers/CZKDBModProjProvider.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IEditorMementoMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/editor/comptree/GroupFunctions.h"
#include "plugins/editor/core/CInfoCardController.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/CVisibleControll.h"
#include "plugins/editor/core/CardLookups.h"
#include "plugins/editor/core/CardTexts.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/web/WebLookups.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/INWPropertyInfo.h"
#include "plugins/engine/comp/CompGuids.h"

namespace Terrix {

namespace {

using QORA::UNIGINE::IComp;
using QORA::UNIGINE::ICompMgr;
using EditBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using EditPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using EditTransf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using EditVector = ZKIM::GeometryPrimitiveResource::CZKIMVector;

constexpr double kPi = 3.141592653589793;
// One parameter name serves projects and components alike: a non-empty text under it is a bound
// camera station, and unbinding writes empty text.
const QString kStationKey = QString::fromLatin1(kCameraStationParam);

BIZHUB::IEditorMementoMgr* FindUndo() {
    return BIZHUB::FindMgr<BIZHUB::IEditorMementoMgr>(BIZHUB::kUndoRedoMgrName);
}

// Records the present transforms of the components as the step an undo goes back to.
void RecordTransforms(const QStringList& guids) {
    // Has to run before the transforms are changed, because it is the present ones that are
    // stored. Without an undo manager it records nothing and the caller goes on.
    BIZHUB::IEditorMementoMgr* undo = FindUndo();
    if (!undo) return;
    std::set<std::wstring> ids;
    for (const QString& guid : guids) ids.insert(guid.toStdWString());
    undo->PushCurrentTransforms(ids);
}

void Rename(ICompMgr& comps, const QString& guid, const QString& name) {
    comps.SetCompsName(name, {guid}, true);
    SyncSubProjectName(guid);
}

void RefreshVisibility(const QString& guid) {
    CViewControllerMgr* controllers = FindMgr<CViewControllerMgr>(kViewControllerMgrName);
    if (CVisibleControll* visible = controllers ? controllers->getController<CVisibleControll>() : nullptr)
        visible->updateCompVisible(guid);
}

// The camera's place and heading as "x,y,z,heading,pitch"; empty without an engine.
QString CameraStation() {
    // The station keeps six significant digits per number, so 1234.5678 is written as 1234.57 and
    // a very large coordinate switches to exponent form. The order of the five values is part of
    // the stored format.
    ZKSmartUnigine::IZKUNEngineMgr* engine = FindEngineMgr();
    if (!engine) return QString();
    const EditPosition at = engine->GetCameraPosition();
    const double values[] = {at.GetX(), at.GetY(), at.GetZ(), double(engine->GetCameraHeading()),
                             double(engine->GetCameraPitch())};
    QStringList parts;
    for (double value : values) parts << QString::number(value, 'g', 6);
    return parts.join(QLatin1Char(','));
}

// The offset that takes the point "from" to the target x, y, z: from (10, 20, 0) to (12, 20, 0) it
// is a shift by (2, 0, 0), not a placement at the target.
EditTransf Translation(const EditPosition& from, double x, double y, double z) {
    return ZKIM::GeometryPrimitiveResource::translate_transf(
        EditVector(x - from.GetX(), y - from.GetY(), z - from.GetZ()));
}

// The local frame has its origin at the pivot and axes parallel to the world's, so a rotation
// given about the origin turns about the pivot instead.
EditTransf About(const EditPosition& pivot, const EditTransf& change) {
    return CZKTLGeoTool::LocalToWorldTransf(pivot, EditVector::XAxis, EditVector::YAxis, change);
}

// Points are multiplied from the left, as CardTransfAtPoint does, so the change on the right takes
// effect after the component's own transform. Swapping the factors would apply it in the
// component's own coordinates.
void ChangeBy(IComp& comp, const EditTransf& change) {
    comp.SetTransf(comp.GetTransf() * change, false);
}

// The change applied to the group's members named in "PA_Children", then to the group unless it is a folder.
void ChangeGroup(ICompMgr& comps, const QString& guid, const EditTransf& change, int depth = 0) {
    // Every level gets the same change, so the members keep their places relative to each other.
    // An unknown GUID ends its branch, and the depth limit ends the recursion should members name
    // each other in a circle.
    IComp* comp = comps.GetComp(guid);
    if (!comp || depth > 64) return;
    for (const QString& child : QORA::UNIGINE::SplitChildren(comp->GetParam(QORA::UNIGINE::kChildrenParam)))
        if (!child.isEmpty()) ChangeGroup(comps, child, change, depth + 1);
    // A folder's own transform stays as it is, while its members have already been changed above.
    if (!comp->IsFolder()) ChangeBy(*comp, change);
}

// The largest decal order of the main project's project providers, at least 0, plus 1.
int NextDecalOrder(ZKSmartDB::IZKDBProj& main) {
    // Orders 3 and 7 give 8; with no provider, or only negative orders, the result is 1. Entries
    // that are not project providers are skipped by the cast.
    std::vector<ZKSmartDB::CZKDBMod*> providers;
    main.GetProjMgr()->GetModAry(&main, providers, L"PROJ_PROVIDER");
    int highest = 0;
    for (ZKSmartDB::CZKDBMod* mod : providers)
        if (auto* provider = dynamic_cast<ZKSmartDB::CZKDBModProjProvider*>(mod))
            highest = std::max(highest, provider->GetDecalZOrder());
    return highest + 1;
}

// The template values of the card's parameter data become the component's type and stored values.
void CommitTemplate(ICompMgr& comps, const QString& guid, const CCompTempData& temp) {
    // Needs both the component and an open project; otherwise neither the type nor the values are
    // touched.
    IComp* comp = comps.GetComp(guid);
    if (!comp || !CurrentDbProject()) return;
    comps.SetCompsType(temp.sysName(), {guid}, true);
    QJsonObject values;
    // The values are keyed by "sysName", so of two entries with the same one the later wins. They
    // are read as strings: a JSON number would come out as empty text.
    for (const QJsonValue& param : temp.cacheParam()) {
        const QJsonObject entry = param.toObject();
        values.insert(entry.value(QStringLiteral("sysName")).toString(), entry.value(QStringLiteral("value")).toString());
    }
    comp->SetCimProperties(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
}

// Starts a tool of "POSTRANSLATE_MGR" by its invokable's name.
void StartPosTool(const char* method) {
    // The tool is called by name at run time, so the manager has to be a QObject whose method is a
    // slot or marked invokable. A missing manager or method does not stop the caller.
    if (auto* tools = dynamic_cast<QObject*>(QORA::GetFramework()->GetMgrObject(QString::fromLatin1(kPosTranslateMgrName))))
        QMetaObject::invokeMethod(tools, method);
}

}  // namespace

// The order matters: name, template and position are all taken from the card before showCompCard
// shows the component again. The GUID is copied first, so the later steps keep naming the same
// component.
void CInfoCardController::updateComp() {
    ICompMgr* comps = FindCompMgr();
    const QString guid = m_compCard->guid();
    if (!comps || !comps->GetComp(guid)) return;
    Rename(*comps, guid, m_compCard->name());
    CommitTemplate(*comps, guid, *m_compTemp);
    // Moves something only while the card type is one that updateTransf handles; it reads the
    // position from the card, not from an argument.
    updateTransf();
    showCompCard(guid);
    RefreshVisibility(guid);
}

// Commits name and template like updateComp but no position, and does nothing at all unless a
// project is open.
void CInfoCardController::updateFolderComp() {
    ICompMgr* comps = FindCompMgr();
    if (!comps || !CurrentDbProject()) return;
    const QString guid = m_compCard->guid();
    Rename(*comps, guid, m_compCard->name());
    CommitTemplate(*comps, guid, *m_compTemp);
    RefreshVisibility(guid);
    showCompCard(guid);
}

// Gives every selected component the same name and the same template values. Positions are left
// alone, since one card position cannot hold for several components, and the card is not shown
// again.
void CInfoCardController::updateMutiComp(QString strName) {
    ICompMgr* comps = FindCompMgr();
    if (!comps || !CurrentDbProject()) return;
    for (const QString& guid : m_selectedGuids) {
        Rename(*comps, guid, strName);
        CommitTemplate(*comps, guid, *m_compTemp);
        RefreshVisibility(guid);
    }
}

void CInfoCardController::updateGisComp() {
    ICompMgr* comps = FindCompMgr();
    if (!comps || !CurrentDbProject()) return;
    // Sets the name directly instead of through Rename, so no sub-project name is synchronised for
    // a GIS item.
    comps->SetCompsName(m_gisCard->name(), {m_gisCard->guid()}, true);
    showGisCard(m_gisCard->guid());
}

void CInfoCardController::updateBimModeComp() {
    // Only the position of a BIM reference can be committed here; with another card type the call
    // has no effect.
    if (m_cardType == BimModeCompCard) updateTransf();
}

// The card's position stands for the middle of the component's box, not for the origin of its
// transform. Both branches therefore measure the box first and move by the difference between its
// middle and the card's values.
void CInfoCardController::updateTransf() {
    ICompMgr* comps = FindCompMgr();
    if (!comps) return;
    if (m_cardType == CompCard) {
        const QString guid = m_compCard->guid();
        IComp* comp = comps->GetComp(guid);
        // Without an undo manager the component is not moved at all, so no move from this branch
        // goes by without one at hand.
        if (!comp || !FindUndo()) return;
        RecordTransforms({guid});
        EditBox box;
        comps->GetSubtreeBox(guid, box);
        const EditTransf move = Translation(box.MiddlePt(), m_compCard->posX(), m_compCard->posY(), m_compCard->posZ());
        // The box spans the whole subtree, so a group head passes the same offset on to its
        // members; moving the head alone would leave them behind.
        if (comp->IsGroupHead())
            ChangeGroup(*comps, guid, move);
        else
            ChangeBy(*comp, move);
    } else if (m_cardType == BimModeCompCard) {
        IComp* comp = comps->GetComp(m_bimRefCard->compGuid());
        if (!comp) return;
        EditBox box;
        comps->GetBimProjBox(m_bimRefCard->compGuid(), box);
        ChangeBy(*comp, Translation(box.MiddlePt(), m_bimRefCard->posX(), m_bimRefCard->posY(), m_bimRefCard->posZ()));
    }
}

void CInfoCardController::setTempParam(QString strName) {
    BIZHUB::IProjectProxyMgr* proxy = FindProjectProxy();
    const BIZHUB::ProjectModel current = proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
    if (!current) return;
    QORA::UNIGINE::SPropertyGroup group;
    QORA::UNIGINE::INWPropertyInfo* templates = current->GetPropertyInfo();
    // An unknown template name is not an error: the group is reset, which also drops whatever a
    // failed search left in it, and the parameters become an empty list.
    if (!templates || !templates->FindGroup(strName, group)) group = QORA::UNIGINE::SPropertyGroup();
    QJsonArray params;
    for (const QORA::UNIGINE::SPropertyItem& param : group.params)
        params.append(QJsonObject{{"sysName", param.sysName},
                                  {"name", param.name},
                                  {"value", param.attributes.value(QStringLiteral("value"))}});
    // Replaces the earlier list even when the new one is empty, so no parameters of the former
    // template remain to be committed by CommitTemplate.
    m_compTemp->setCacheParam(params);
}

// Collects what a rotation acts on: all GUIDs to turn, the middle of their common box as pivot,
// and the component whose angles count. The caller passes an empty list, as GUIDs are added to it.
// True does not promise that "shown" was found, so a caller that uses it must check for null.
bool CInfoCardController::RotationTargets(QStringList& guids, EditPosition& pivot, IComp*& shown) const {
    ICompMgr* comps = FindCompMgr();
    if (!comps) return false;
    EditBox box;
    if (m_cardType == CompCard) {
        const QString guid = m_compCard->guid();
        comps->GetSubtreeGuids(guid, guids);
        // The component itself must be in the list exactly once: left out, it would stay while its
        // members turn, and listed twice it would turn by double the angle.
        if (!guids.contains(guid)) guids << guid;
        comps->GetSubtreeBox(guid, box);
        shown = comps->GetComp(guid);
    } else if (m_cardType == BimModeCompCard) {
        guids << m_bimRefCard->compGuid();
        comps->GetBimProjBox(m_bimRefCard->compGuid(), box);
        shown = comps->GetComp(m_bimRefCard->compGuid());
    } else {
        return false;
    }
    pivot = box.MiddlePt();
    return true;
}

// The list is already flat, members included, so each entry is changed singly; going through
// ChangeGroup would turn members again. Call it only after RotationTargets has returned true,
// which shows that the component manager exists.
void CInfoCardController::ApplyToAll(const QStringList& guids, const EditTransf& change) {
    ICompMgr* comps = FindCompMgr();
    // One record for all GUIDs makes the whole rotation a single undo step, and it must come
    // before the loop changes the first transform.
    RecordTransforms(guids);
    for (const QString& guid : guids)
        if (IComp* comp = comps->GetComp(guid)) ChangeBy(*comp, change);
    refreshPosition();
    refreshRotation();
}

// nState picks the axis, 0 for X, 1 for Y and 2 for Z, and rotate is in degrees. With nState 2 and
// 90 the targets turn by about 1.5708 radians about the vertical line through the pivot, if Z is
// up.
void CInfoCardController::rotateAdujust(int nState, double rotate) {
    QStringList guids;
    EditPosition pivot;
    IComp* shown = nullptr;
    if (!RotationTargets(guids, pivot, shown)) return;
    static const EditVector* const axes[] = {&EditVector::XAxis, &EditVector::YAxis, &EditVector::ZAxis};
    const bool turns = nState >= 0 && nState < 3;
    // Any other state changes nothing and records no undo step; the card is only refreshed, so it
    // shows the component's real values again.
    if (!turns) {
        refreshPosition();
        refreshRotation();
        return;
    }
    const EditTransf turn = ZKIM::GeometryPrimitiveResource::rotate_transf(rotate * kPi / 180, *axes[nState]);
    ApplyToAll(guids, About(pivot, turn));
}

void CInfoCardController::clearRotate() {
    QStringList guids;
    EditPosition pivot;
    IComp* shown = nullptr;
    // Here the component itself is needed, because its transform supplies the angles, so a null
    // one ends the call.
    if (!RotationTargets(guids, pivot, shown) || !shown) return;
    std::vector<double> angles;
    CZKTLGeoTool::DecomposeRotationToEulerXYZ(shown->GetTransf(), angles);
    // Pads a shorter result with zeros so that the three indexes below are valid.
    angles.resize(3, 0.0);
    // An exact comparison with zero: an unrotated component gets no undo step, while even a tiny
    // remaining angle goes on to be turned back.
    if (angles[0] == 0 && angles[1] == 0 && angles[2] == 0) {
        refreshPosition();
        refreshRotation();
        return;
    }
    using ZKIM::GeometryPrimitiveResource::rotate_transf;
    const EditTransf undo = rotate_transf(-angles[0] * kPi / 180, EditVector::XAxis) *
                            rotate_transf(-angles[1] * kPi / 180, EditVector::YAxis) *
                            rotate_transf(-angles[2] * kPi / 180, EditVector::ZAxis);
    // The angles come from the shown component alone, but the turn goes to every target about one
    // pivot, so a group turns as one body and its members keep their rotation relative to it.
    ApplyToAll(guids, About(pivot, undo));
}

void CInfoCardController::negateProjBind() {
    ZKSmartDB::IZKDBProj* project = CurrentDbProject();
    if (!project) return;
    // The new state is the opposite of what the card shows, not of what the project has stored, so
    // the card has to be up to date before the call.
    const bool bind = !m_projCard->bBindPos();
    project->SetParam(kStationKey.toStdWString(), bind ? CameraStation().toStdWString() : std::wstring());
    m_projCard->setBindPos(bind);
}

// Shared by component and BIM reference cards. "bound" is the state before the click; the store
// function writes the opposite to whichever card called, and only when the component exists, so
// the card's flag is left alone otherwise.
void CInfoCardController::ToggleCompBind(const QString& compGuid, bool bound,
                                         void (*store)(CInfoCardController&, bool)) {
    ICompMgr* comps = FindCompMgr();
    IComp* comp = comps ? comps->GetComp(compGuid) : nullptr;
    if (!comp) return;
    comp->SetParam(kStationKey, bound ? QString() : CameraStation(), true);
    store(*this, !bound);
}

void CInfoCardController::negateCompBind() {
    ToggleCompBind(m_compCard->guid(), m_compCard->bBindPos(),
                   [](CInfoCardController& card, bool bound) { card.m_compCard->setBindPos(bound); });
}

void CInfoCardController::bindBimRefComp() {
    ToggleCompBind(m_bimRefCard->compGuid(), m_bimRefCard->bBindPos(),
                   [](CInfoCardController& card, bool bound) { card.m_bimRefCard->setBindPos(bound); });
}

void CInfoCardController::updateDWGDecalModel(bool bIsDecalModel) {
    if (m_cardType != BimModeCompCard) return;
    ICompMgr* comps = FindCompMgr();
    IComp* comp = comps ? comps->GetComp(m_bimRefCard->compGuid()) : nullptr;
    ZKSmartDB::IZKDBProj* main = MainDbProject();
    if (!comp || !main || !main->GetProjMgr()) return;
    const QSet<QString> models = comp->GetAssGuids();
    // A reference can name several models, and those whose module is not a project provider are
    // skipped.
    for (const QString& model : models) {
        auto* provider =
            dynamic_cast<ZKSmartDB::CZKDBModProjProvider*>(main->GetProjMgr()->GetMod(QORA::UNIGINE::GuidOf(model)));
        if (!provider) continue;
        // The order is worked out anew for each model, so models switched on together do not share
        // one: with 7 as the highest so far, two models get 8 and 9. Switching decal display off
        // leaves the order number as it was.
        if (bIsDecalModel) provider->SetDecalZOrder(NextDecalOrder(*main));
        provider->SetDecalMode(bIsDecalModel);
    }
}

bool CInfoCardController::startTranslate() {
    // The text must match the invokable's name exactly; renaming the method alone still compiles
    // but the tool no longer starts. The returned true says only that the start was requested.
    StartPosTool("startTranslate");
    return true;
}

bool CInfoCardController::moveByDatumPoint() {
    StartPosTool("startMoveByPoint");
    return true;
}

bool CInfoCardController::rotateByDatumPoint() {
    StartPosTool("startRotateByPoint");
    return true;
}

EditTransf CardTransfAtPoint(const EditPosition& point, const EditTransf& transf) {
    const EditPosition moved = point * transf;
    return transf * ZKIM::GeometryPrimitiveResource::translate_transf(EditVector(
                        moved.GetX() - point.GetX(), moved.GetY() - point.GetY(), moved.GetZ() - point.GetZ()));
}

}  // namespace Terrix
