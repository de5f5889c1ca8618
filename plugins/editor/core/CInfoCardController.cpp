/*
 * Decides which information card is shown and fills it. A show method typically looks up the
 * component or project it was asked for, leaves the present card alone when that is missing,
 * writes the values into a card object or map that QML reads, and switches m_cardType.
 * showSelectionCard() picks the method for a selection; after a transform change,
 * refreshPosition() and refreshRotation() read the shown component again. Both go by m_cardType
 * and by the GUID kept in the card, so a caller has to set these two before refreshing.
 */
#include "plugins/editor/core/CInfoCardController.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>

#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/providers/CZKDBModProjProvider.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "framework/utility/CTreeModel.h"
#include "plugins/biz/IFloorInfoMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/editor/comptree/GroupFunctions.h"
#include "plugins/editor/core/CardLookups.h"
#include "plugins/editor/core/CardTexts.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/web/CSDKMgr.h"
#include "plugins/editor/core/web/WebLookups.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/INWPropertyInfo.h"
#include "plugins/engine/comp/CompGuids.h"

namespace Terrix {

namespace {

using QORA::UNIGINE::IComp;
using QORA::UNIGINE::ICompMgr;
using CardBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using CardPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;

const QString kStation = QString::fromLatin1(kCameraStationParam);

QString Text(const std::wstring& text) {
    return QString::fromStdWString(text);
}

CSDKMgr* FindSdkMgr() {
    return FindMgr<CSDKMgr>(kSdkMgrName);
}

// Centre of the box around the component and what lies below it, in the main project's local
// coordinates; a box from (0, 0, 0) to (10, 4, 2) gives (5, 2, 1).
CardPosition CardSubtreeCentre(ICompMgr& comps, const QString& guid) {
    CardBox box;
    comps.GetSubtreeBox(guid, box);
    return box.MiddlePt();
}

CardPosition BimProjCentre(ICompMgr& comps, const QString& guid) {
    CardBox box;
    comps.GetBimProjBox(guid, box);
    return box.MiddlePt();
}

// The rotation of the transform as degrees about X, Y and Z, two decimals each.
std::vector<double> ShownAngles(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf) {
    std::vector<double> angles;
    CZKTLGeoTool::DecomposeRotationToEulerXYZ(transf, angles);
    // Callers read angles 0 to 2 unchecked, so a shorter result is filled up with zeros.
    angles.resize(3, 0.0);
    for (double& angle : angles) angle = TwoDecimals(angle);
    return angles;
}

// The first project provider among the component's models decides; false without one.
bool IsDecalShown(IComp& comp) {
    ZKSmartDB::IZKDBProjMgr* projects = FindDbProjMgr();
    if (!projects) return false;
    for (const QString& model : comp.GetAssGuids())
        if (auto* provider = dynamic_cast<ZKSmartDB::CZKDBModProjProvider*>(projects->GetMod(QORA::UNIGINE::GuidOf(model))))
            return provider->GetDecalMode();
    return false;
}

}  // namespace

CInfoCardController::CInfoCardController(QObject* parent)
    : QObject(parent),
      m_projCard(std::make_unique<CProjectCardData>()),
      m_gisCard(std::make_unique<CGisCardData>()),
      m_compCard(std::make_unique<CCompCardData>()),
      m_bimRefCard(std::make_unique<CBimProjRefCompData>()),
      m_tempDesModel(std::make_unique<NWUTILITY::CTreeModel>()),
      m_compTemp(std::make_unique<CCompTempData>()) {}

// Leaves the component manager, so that no notification reaches a destroyed card.
CInfoCardController::~CInfoCardController() {
    if (!m_observing) return;
    if (ICompMgr* comps = FindCompMgr()) comps->RemoveCompObserver(this);
    if (CSDKMgr* sdk = FindSdkMgr()) sdk->componentObject().setCardRefresher(nullptr);
}

void CInfoCardController::InitContext(QQmlContext* context) {
    // The context receives bare pointers; the cards stay owned by this controller, which therefore
    // has to outlive their use in QML.
    context->setContextProperty(QStringLiteral("infoCardContller"), this);
    context->setContextProperty(QStringLiteral("projCardData"), QVariant::fromValue(m_projCard.get()));
    context->setContextProperty(QStringLiteral("gisCardData"), QVariant::fromValue(m_gisCard.get()));
    context->setContextProperty(QStringLiteral("compCardData"), QVariant::fromValue(m_compCard.get()));
    context->setContextProperty(QStringLiteral("bimRefCompData"), QVariant::fromValue(m_bimRefCard.get()));
    context->setContextProperty(QStringLiteral("compTempData"), QVariant::fromValue(m_compTemp.get()));
    context->setContextProperty(QStringLiteral("compTempDesModel"), QVariant::fromValue(m_tempDesModel.get()));
    if (ICompMgr* comps = FindCompMgr()) {
        comps->AddCompObserver(this, 5);
        m_observing = true;
    }
    // A change through the SDK's component object shows the component card again.
    if (CSDKMgr* sdk = FindSdkMgr()) sdk->componentObject().setCardRefresher([this](const QString& guid) {
        showCompCard(guid);
    });
}

void CInfoCardController::OnProjectReady() {
    BIZHUB::IProjectProxyMgr* proxy = FindProjectProxy();
    const BIZHUB::ProjectModel main = proxy ? proxy->GetMainProject() : BIZHUB::ProjectModel();
    // A default ProjectModel tests false, so a missing proxy and a missing main project end here
    // alike.
    if (!main) return;
    if (QORA::UNIGINE::INWPropertyInfo* templates = main->GetPropertyInfo()) templates->FillModel(m_tempDesModel.get());
    showProjCard();
}

// The notification comes before and after a change, and the transform is worth reading only after
// it. The GUIDs are not compared with the shown card, because a moved child also shifts the centre
// of its parent's subtree.
void CInfoCardController::OnTransfChanged(const QStringList&, bool before) {
    if (before) return;
    refreshPosition();
    refreshRotation();
}

// The signal tells of a change of card, not of contents: going from one component to another under
// the same type emits nothing here.
void CInfoCardController::SetCardType(EInfoCardType type) {
    if (m_cardType == type) return;
    m_cardType = type;
    emit cardTypeChanged();
}

// The tests go from special to general and their order matters. A GUID without a component leaves
// the present card.
void CInfoCardController::showSelectionCard(const QStringList& guids) {
    if (guids.isEmpty()) return showProjCard();
    if (guids.size() > 1) return showMultCompCard(guids);
    ICompMgr* comps = FindCompMgr();
    IComp* comp = comps ? comps->GetComp(guids.first()) : nullptr;
    if (!comp) return;
    // A drawing project is kept out here so that it can reach the tile test further down: if it is
    // neither in BIM mode nor a cover, it shows the project card.
    if (comp->IsModelProject() && !comp->IsDwgProject()) return showBimCompCard(guids.first());
    if (comp->IsBimMode()) return showBimModeCompCard(guids.first());
    if (!comp->IsCoverComp() && (comp->IsTileKind() || comp->IsDwgProject())) return showProjCard();
    showCompCard(guids.first());
}

void CInfoCardController::showProjCard() {
    ZKSmartDB::IZKDBProj* project = CurrentDbProject();
    if (!project) return;
    FillProjCard(project);
    SetCardType(ProjCard);
}

void CInfoCardController::FillProjCard(ZKSmartDB::IZKDBProj* project) {
    m_projCard->setGuid(QORA::UNIGINE::GuidText(project->GetGuid()));
    m_projCard->setName(Text(project->GetName()));
    // The raw type is kept beside its display text, since the region below depends on the code
    // "CIM".
    const QString type = Text(project->GetType());
    m_projCard->setType(ProjectTypeText(type));
    const CardPosition centre = project->GetGeoCenter();
    m_projCard->setLongitude(GeoText(centre.GetX()));
    m_projCard->setLatitude(GeoText(centre.GetY()));
    // Cleared for other types, so that the region of a previously shown project does not remain.
    m_projCard->setRegionName(type == QLatin1String("CIM") ? RegionText(Text(project->GetParam(L"Pa_BelongsRegion")))
                                                           : QString());
    m_projCard->setBindPos(IsCameraBound(Text(project->GetParam(kStation.toStdWString()))));
}

void CInfoCardController::showCompCard(const QString& compGuid) {
    ICompMgr* comps = FindCompMgr();
    IComp* comp = comps ? comps->GetComp(compGuid) : nullptr;
    if (!comp) return;
    // A plain folder gets a short card of name and template values; a group head goes on to the
    // full card with position and rotation.
    if (comp->IsFolder() && !comp->IsGroupHead()) {
        SetCardType(FolderCompCard);
        m_compCard->setGuid(compGuid);
        m_compCard->setName(comp->GetName());
        FillCompTemp(comp);
        return;
    }
    CSDKMgr* sdk = FindSdkMgr();
    m_compCard->setDeviceID(sdk ? sdk->getDeviceLogoID(compGuid) : comp->GetCode());
    // Type and GUID come first, because refreshPosition() and refreshRotation() below choose their
    // branch by the type and read the component from the card.
    SetCardType(CompCard);
    m_compCard->setGuid(compGuid);
    const bool transformable = IsStandaloneComp(compGuid);
    m_compCard->setCanBindSubProj(transformable);
    m_compCard->setCanChangeTransf(transformable);
    m_compCard->setName(comp->GetName());
    refreshPosition();
    refreshRotation();
    FillCompTemp(comp);
    m_compCard->setBindPos(IsCameraBound(comp->GetParam(kStation)));
    if (ZKSmartDB::IZKDBProj* main = MainDbProject()) {
        const CardPosition geo = main->CvtLocalToGeo(CardSubtreeCentre(*comps, compGuid));
        m_compCard->setLongitude(geo.GetX());
        m_compCard->setLatitude(geo.GetY());
    }
}

// Joins two sources: the property group of the component's type says which parameters are shown,
// their order and names, and the component's stored JSON supplies the values.
void CInfoCardController::FillCompTemp(IComp* comp) {
    BIZHUB::IProjectProxyMgr* proxy = FindProjectProxy();
    const BIZHUB::ProjectModel current = proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
    if (!current) return;
    // Emptied first, so a component without a type does not keep the system and type name of the
    // one before.
    m_compTemp->empty();
    const QString type = comp->GetType();
    QORA::UNIGINE::SPropertyGroup group;
    if (!type.isEmpty()) {
        QORA::UNIGINE::INWPropertyInfo* templates = current->GetPropertyInfo();
        // A failed lookup may leave the group partly filled; the fresh one has no name and no
        // parameters, so the card shows the system name alone.
        if (!templates || !templates->FindGroup(type, group)) group = QORA::UNIGINE::SPropertyGroup();
        m_compTemp->setSysName(type);
        m_compTemp->setTypeName(group.name);
    }
    QJsonObject stored;
    const QString storedText = comp->GetCimProperties();
    if (!storedText.isEmpty()) stored = QJsonDocument::fromJson(storedText.toUtf8()).object();
    QJsonArray params;
    // With a parameter H, stored {"H": 3.5, "K": 1} gives the value "3.5"; K is not in the group
    // and is left out, and a parameter that is not stored gets an empty text.
    for (const QORA::UNIGINE::SPropertyItem& param : group.params)
        params.append(QJsonObject{{"sysName", param.sysName},
                                  {"name", param.name},
                                  {"value", stored.value(param.sysName).toVariant().toString()}});
    m_compTemp->setCacheParam(params);
}

void CInfoCardController::showBimModeCompCard(const QString& compGuid) {
    ICompMgr* comps = FindCompMgr();
    // The project manager is tested here because it is dereferenced without a test further down.
    IComp* comp = comps && FindProjectMgr() ? comps->GetComp(compGuid) : nullptr;
    if (!comp) return;
    const QString bound = comp->GetParam(QORA::UNIGINE::kBindBimProjParam);
    ZKSmartDB::IZKDBProj* project = OpenDbProject(bound);
    if (!project) return;
    CSDKMgr* sdk = FindSdkMgr();
    const QString sdkName = sdk ? sdk->getBimProjName(bound) : QString();
    m_bimRefCard->setCompGuid(compGuid);
    m_bimRefCard->setProjGuid(QORA::UNIGINE::GuidText(project->GetGuid()));
    m_bimRefCard->setProjName(sdkName.isEmpty() ? Text(project->GetName()) : sdkName);
    m_bimRefCard->setProjType(ProjectTypeText(Text(project->GetType())));
    m_bimRefCard->setBindPos(IsCameraBound(comp->GetParam(kStation)));
    SetCardType(BimModeCompCard);
    refreshPosition();
    refreshRotation();
    const bool hasDwg = FindProjectMgr()->HasDwgModel(m_bimRefCard->projGuid());
    m_bimRefCard->setHasDWGProj(hasDwg);
    m_bimRefCard->setIsDecalModel(hasDwg && IsDecalShown(*comp));
}

void CInfoCardController::showBimCompCard(const QString& compGuid) {
    BIZHUB::FLOORINFO::IFloorInfoMgr* floors = FindFloorInfoMgr();
    if (!FindCompMgr() || !floors) return;
    const BIZHUB::FLOORINFO::TCompFloorInfo info = floors->GetCompFloorInfo(compGuid);
    // A new map replaces the old one, so the projName of an earlier component cannot linger when
    // this project does not open.
    m_bimComp = QVariantMap{{"guid", info.guid},           {"projGuid", info.projectGuid},
                            {"name", info.name},           {"zhuanye", info.specialty},
                            {"floor", info.realFloor},     {"dalei", info.mainType},
                            {"xiaolei", info.subType},     {"bimguid", info.bimId}};
    if (ZKSmartDB::IZKDBProj* project = OpenDbProject(info.projectGuid))
        m_bimComp.insert(QStringLiteral("projName"), Text(project->GetName()));
    // Sent once the map is complete, and before the switch, so that the card finds its data when
    // it appears.
    emit bimCompChanged();
    SetCardType(BimComp);
}

void CInfoCardController::showMultCompCard(const QStringList& compGuids) {
    SetCardType(MultCompCard);
    m_selectedGuids = compGuids;
    m_compTemp->empty();
}

void CInfoCardController::showGisCard(const QString& compGuid) {
    ICompMgr* comps = FindCompMgr();
    IComp* comp = comps ? comps->GetComp(compGuid) : nullptr;
    if (!comp) return;
    m_gisCard->setGuid(compGuid);
    m_gisCard->setName(comp->GetName());
    const QString type = comp->GetType();
    // The raw type stays for a kind that the table below does not list; a listed one is
    // overwritten with its display text.
    m_gisCard->setCompType(type);
    m_gisCard->setSerUrl(comp->GetParam(QStringLiteral("sourceUrl")));
    struct SKind {
        const char* type;
        const char* text;
        const char* length;
        const char* width;
    };
    static const SKind kinds[] = {{"Type_Tile", "地形", "terLength", "terWidth"},
                                  {"Type_Qxsy", "倾斜摄影", "qxsyLength", "qxsyWidth"},
                                  {"Type_I3s", "I3S", "qxsyLength", "qxsyWidth"}};
    double length = 0, width = 0;
    for (const SKind& kind : kinds) {
        if (type != QLatin1String(kind.type)) continue;
        m_gisCard->setCompType(QString::fromUtf8(kind.text));
        length = comp->GetParam(QString::fromLatin1(kind.length)).toDouble();
        width = comp->GetParam(QString::fromLatin1(kind.width)).toDouble();
    }
    // Six significant digits without trailing zeros: 1200 and 800.5 give "1200 × 800.5", and
    // 1234567 gives 1.23457e+06. A type outside the table, or a parameter that is not a number,
    // gives 0.
    m_gisCard->setSpaceSize(QStringLiteral("%1 × %2").arg(length, 0, 'g', 6).arg(width, 0, 'g', 6));
    SetCardType(TerCard);
}

void CInfoCardController::showVxmProjCard(const QString& projGuid) {
    ZKSmartDB::IZKDBProj* project = FindProjectProxy() ? OpenDbProject(projGuid) : nullptr;
    if (!project) return;
    CardBox box;
    project->GetBimResBox(box);
    const CardPosition centre = box.MiddlePt();
    // The position goes into the component card as well as into the map. refreshPosition() has no
    // branch for this card type, so while it is shown a transform change updates neither.
    m_compCard->setPosX(centre.GetX());
    m_compCard->setPosY(centre.GetY());
    m_compCard->setPosZ(centre.GetZ());
    m_vxmProj = QVariantMap{{"guid", QORA::UNIGINE::GuidText(project->GetGuid())},
                            {"type", ProjectTypeText(Text(project->GetType()))},
                            {"ppid", projGuid},
                            {"name", Text(project->GetName())},
                            {"posX", centre.GetX()},
                            {"posY", centre.GetY()},
                            {"posZ", centre.GetZ()},
                            {"convertType", ConvertTypeText(project->Get3DTileMinLvl())}};
    SetCardType(VXMProj);
    emit vxmProjChanged();
}

// Writes the centre alone and leaves the card type as it is, so it can run while another card is
// shown.
void CInfoCardController::updateProjCenter() {
    ZKSmartDB::IZKDBProj* project = CurrentDbProject();
    if (!project) return;
    const CardPosition centre = project->GetGeoCenter();
    m_projCard->setLongitude(GeoText(centre.GetX()));
    m_projCard->setLatitude(GeoText(centre.GetY()));
}

// The card object keeps its GUID after another card is shown, so the type decides whether it still
// counts.
QString CInfoCardController::curBimModeCompGuid() const {
    return m_cardType == BimModeCompCard ? m_bimRefCard->compGuid() : QString();
}

QString CInfoCardController::curVxmProjGuid() const {
    return m_cardType == VXMProj ? m_vxmProj.value(QStringLiteral("guid")).toString() : QString();
}

void CInfoCardController::refreshPosition() {
    ICompMgr* comps = FindCompMgr();
    ZKSmartDB::IZKDBProj* main = MainDbProject();
    // The main project converts local to geographic coordinates; without it the local position is
    // not refreshed either.
    if (!comps || !main) return;
    if (m_cardType == CompCard) {
        // The component may be gone while its card is still shown.
        if (!comps->GetComp(m_compCard->guid())) return;
        const CardPosition centre = CardSubtreeCentre(*comps, m_compCard->guid());
        m_compCard->setPosX(centre.GetX());
        m_compCard->setPosY(centre.GetY());
        m_compCard->setPosZ(centre.GetZ());
        const CardPosition geo = main->CvtLocalToGeo(centre);
        m_compCard->setLongitude(geo.GetX());
        m_compCard->setLatitude(geo.GetY());
    } else if (m_cardType == BimModeCompCard) {
        const CardPosition centre = BimProjCentre(*comps, m_bimRefCard->compGuid());
        m_bimRefCard->setPosX(centre.GetX());
        m_bimRefCard->setPosY(centre.GetY());
        m_bimRefCard->setPosZ(centre.GetZ());
    }
}

// Needs no main project, as the angles come from the component's own transform. Card types without
// a branch are left alone.
void CInfoCardController::refreshRotation() {
    ICompMgr* comps = FindCompMgr();
    if (!comps) return;
    if (m_cardType == CompCard) {
        IComp* comp = comps->GetComp(m_compCard->guid());
        if (!comp) return;
        const std::vector<double> angles = ShownAngles(comp->GetTransf());
        m_compCard->setRotationX(angles[0]);
        m_compCard->setRotationY(angles[1]);
        m_compCard->setRotationZ(angles[2]);
    } else if (m_cardType == BimModeCompCard) {
        IComp* comp = comps->GetComp(m_bimRefCard->compGuid());
        if (!comp) return;
        const std::vector<double> angles = ShownAngles(comp->GetTransf());
        m_bimRefCard->setRotationX(angles[0]);
        m_bimRefCard->setRotationY(angles[1]);
        m_bimRefCard->setRotationZ(angles[2]);
    }
}

}  // namespace Terrix
