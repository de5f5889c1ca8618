/*
 * Carries out the commands that bring the camera to a component, a project or a project's BIM
 * resource box. The component and project commands share ToComp and ToProject, which choose a
 * target in a fixed order of preference and either fly or move there. Targets are geographic
 * positions, so scene coordinates are first converted by the framing project. Each command returns
 * false when a manager, project or component it needs can't be found.
 */
#include "plugins/biz/CameraCommands.h"

#include <QWidget>

#include <algorithm>
#include <array>
#include <optional>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "plugins/biz/BizSceneLinks.h"
#include "plugins/biz/EngineLookup.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/engine/widget/IUnigineWidget.h"

namespace BIZHUB {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartDB::IZKDBProj;

constexpr double kFirstView = 60;
constexpr double kSecondView = 40;
constexpr double kAboveBox = 30;
// The two offsets are added to geographic coordinates, after the conversion, while kAboveBox is
// added to the height in scene coordinates before it.
constexpr double kCompOffsetX = -0.0002;
constexpr double kCompOffsetY = 0.0003;
// The diagonal of the largest box that the place above a box shows whole.
constexpr double kFramedDiagonal = 30;
constexpr double kAboveLayer = 150;
constexpr double kLayerOffsetX = -0.0015;
constexpr double kLayerOffsetY = 0.002;
constexpr float kBoxFraming = 2.0f;

// Where the camera goes and how it looks.
struct SCameraTarget {
    CZKIMPosition position;
    double first = kFirstView;
    double second = kSecondView;
};

// Five numbers separated by ","; none for any other count.
std::optional<std::array<double, 5>> FiveNumbers(const QString& text) {
    const QStringList parts = text.split(',');
    if (parts.size() != 5) return std::nullopt;
    std::array<double, 5> numbers{};
    // A part that isn't a number counts as 0, so only the number of parts decides whether the text
    // is accepted.
    for (int i = 0; i < 5; ++i) numbers[i] = parts[i].toDouble();
    return numbers;
}

// A saved position, in scene coordinates, converted to the project's geographic ones.
std::optional<SCameraTarget> SavedTarget(const QString& text, IZKDBProj& frame) {
    const auto numbers = FiveNumbers(text);
    if (!numbers) return std::nullopt;
    const auto& n = *numbers;
    // Only the first three numbers are a position and get converted; the last two are passed on as
    // the view values.
    return SCameraTarget{frame.CvtLocalToGeo(CZKIMPosition(n[0], n[1], n[2])), n[3], n[4]};
}

// A geographic point lifted above a layer or project and set off to the south-east.
SCameraTarget AboveLayer(CZKIMPosition point) {
    point.SetXYZ(point.GetX() + kLayerOffsetX, point.GetY() + kLayerOffsetY, point.GetZ() + kAboveLayer);
    return SCameraTarget{point};
}

// LayerCentre has to know the types listed here: it takes whatever isn't Type_Tile or Type_Qxsy
// for the last kind, so a new type needs a branch there too.
bool IsLayerType(const QString& type) {
    return type == "Type_Tile" || type == "Type_Qxsy" || type == "Type_I3s";
}

// The centre of a layer component's layer; false for another component or without one.
bool LayerCentre(QORA::UNIGINE::IServerProjectModel& frame, QORA::UNIGINE::IComp& comp, CZKIMPosition& out) {
    const QString type = comp.GetType();
    const QString guid = comp.GetGuid();
    if (type == "Type_Tile") return frame.GetTileCenter(guid, out);
    if (type == "Type_Qxsy") return frame.Get3DTilesCenter(guid, out);
    return frame.GetI3sCenter(guid, out);
}

// 30 above the component's box (its bottom for a flatten component), set off slightly; a box larger
// than that place frames is seen from as much farther along the same line, so that it shows whole.
// None for an empty box.
std::optional<SCameraTarget> AboveBox(QORA::UNIGINE::ICompMgr& comps, QORA::UNIGINE::IComp& comp, IZKDBProj& frame) {
    CZKIMBoundingBox box;
    const bool flatten = comp.GetInnerType() == "Type_FlattenComp";
    if (comp.IsBimMode())
        comps.GetBimProjBox(comp.GetGuid(), box);
    else
        comps.GetSubtreeBox(comp.GetGuid(), box);
    if (box.IsEmpty()) return std::nullopt;
    // A diagonal of 90 gives a scale of 3, so the camera goes 90 above the box with offsets of
    // -0.0006 and 0.0009. A diagonal of 12 gives 1, since the scale never falls below that and a
    // small box keeps the plain distance.
    const double scale = std::max(1.0, box.LowPt().DistToPt(box.HighPt()) / kFramedDiagonal);
    CZKIMPosition middle = box.MiddlePt();
    middle.SetZ((flatten ? box.LowPt().GetZ() : box.HighPt().GetZ()) + kAboveBox * scale);
    CZKIMPosition target = frame.CvtLocalToGeo(middle);
    target.SetXYZ(target.GetX() + kCompOffsetX * scale, target.GetY() + kCompOffsetY * scale, target.GetZ());
    return SCameraTarget{target};
}

void SelectComp(QORA::UNIGINE::ICompMgr& comps, QORA::UNIGINE::IComp& comp) {
    std::set<std::wstring> selection;
    // A BIM component is selected through the children of the project bound to it; when there are
    // none, an empty set is passed on.
    if (comp.IsBimMode()) {
        QStringList children;
        comps.GetChildCompGuids(comp.GetParam("PA_BindBimProj"), children);
        for (const QString& child : children) selection.insert(child.toStdWString());
    } else {
        selection.insert(comp.GetGuid().toStdWString());
    }
    SelectSceneComps(selection);
}

// The current project when it is a main project, else the main project.
ProjectModel FramingProject(IProjectProxyMgr& proxy) {
    const ProjectModel current = proxy.GetCurProject();
    if (current && current->GetType() == QLatin1String(kMainProjectType)) return current;
    return proxy.GetMainProject();
}

// Tries the saved position, then "positioning", then the layer's centre or the component's box.
// True means that the project and component were found, not that the camera moved: an empty box or
// a layer without a centre also ends in true.
bool ToComp(const QString& guid, bool fly) {
    QORA::UNIGINE::IUnigineContextMgr* contexts = FindContextMgr();
    IProjectProxyMgr* proxy = FindProjectProxy();
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!contexts || !proxy || !comps || !proxy->GetCurProject()) return false;
    const ProjectModel frameModel = FramingProject(*proxy);
    IZKDBProj* frame = frameModel ? frameModel->GetProject() : nullptr;
    QORA::UNIGINE::IComp* comp = comps->GetComp(guid);
    if (!frame || !comp) return false;
    const CZKIMPosition centre = frame->GetGeoCenter();
    const QString proj = QString::fromStdWString(frame->GetProj4());
    const auto go = [&](const SCameraTarget& t) {
        if (fly)
            contexts->FlyToPosition(centre, t.position, t.first, t.second, proj);
        else
            contexts->MoveToPosition(centre, t.position, t.first, t.second, proj);
    };
    const bool layer = IsLayerType(comp->GetType());
    const QString saved = comp->GetParam("Pa_CSPosition");
    std::optional<SCameraTarget> target;
    // Any saved text rules out "positioning", even if it doesn't hold five numbers; the target
    // then comes from the layer or the box.
    if (!saved.isEmpty()) {
        target = SavedTarget(saved, *frame);
    } else if (const auto given = FiveNumbers(comp->GetParam("positioning"))) {
        const auto& n = *given;
        // These numbers are used as geographic coordinates directly, without the conversion that a
        // saved position gets.
        target = SCameraTarget{CZKIMPosition(n[0], n[1], n[2]), n[3], n[4]};
    }
    if (!target && layer) {
        CZKIMPosition centreOfLayer;
        if (LayerCentre(*frameModel, *comp, centreOfLayer)) go(AboveLayer(centreOfLayer));
        // A layer placed by its centre returns here and is not selected.
        return true;
    }
    if (!target) target = AboveBox(*comps, *comp, *frame);
    if (target) go(*target);
    // Other components are selected whether the camera flies or moves, but a layer with a given
    // position only when it flies.
    if (fly || !layer) SelectComp(*comps, *comp);
    return true;
}

// The project's own saved position, or a point above its centre.
SCameraTarget ProjectTarget(IZKDBProj& project, IZKDBProj& frame) {
    // The text comes from the target project, but the framing project converts it.
    if (const auto saved = SavedTarget(QString::fromStdWString(project.GetParam(L"Pa_CSPosition")), frame))
        return *saved;
    // The centre is already geographic, so it needs no conversion.
    return AboveLayer(project.GetGeoCenter());
}

bool ToProject(const QString& guid, bool fly) {
    QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
    IProjectProxyMgr* proxy = FindProjectProxy();
    ZKSmartUnigine::IZKUNEngineMgr* engine = FindEngineMgr();
    if (!projects || !engine) return false;
    ProjectModel target;
    projects->GetProjectRecord(target, guid, false);
    if (!target) return false;
    ProjectModel frameModel;
    // A flight to a main project is framed by that project itself. The other cases need the
    // proxy's main project, so a missing proxy matters only for them.
    if (fly && target->GetType() == QLatin1String(kMainProjectType))
        frameModel = target;
    else if (proxy)
        frameModel = proxy->GetMainProject();
    IZKDBProj* frame = frameModel ? frameModel->GetProject() : nullptr;
    IZKDBProj* project = target->GetProject();
    if (!frame || !project) return false;
    const SCameraTarget t = ProjectTarget(*project, *frame);
    if (fly)
        engine->FlyToPosition(frame->GetGeoCenter(), t.position, t.first, t.second, frame->GetProj4());
    else
        engine->JumpToPosition(frame->GetGeoCenter(), t.position, t.first, t.second, frame->GetProj4());
    return true;
}

// The main project and the BIM resource box of the project of the GUID.
bool BimResBox(const QString& guid, IZKDBProj*& main, CZKIMBoundingBox& box) {
    IProjectProxyMgr* proxy = FindProjectProxy();
    const ProjectModel mainModel = proxy ? proxy->GetMainProject() : ProjectModel();
    main = mainModel ? mainModel->GetProject() : nullptr;
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    ZKSmartDB::IZKDBProjMgr* dbProjects = director ? director->GetProjMgr() : nullptr;
    if (!FindContextMgr() || !main || !dbProjects) return false;
    ZKSmartFormat::SZKFTGuid record;
    record.SetText(guid.toStdWString());
    IZKDBProj* project = dbProjects->OpenProj(record, std::wstring());
    return project && project->GetBimResBox(box) && !box.IsEmpty();
}

}  // namespace

bool CFlyToCompCommand::Execute() {
    // The parameter of the commands here is a GUID as text, of a component or of a project.
    return ToComp(m_param.toString(), true);
}

bool CMoveToCompCommand::Execute() {
    return ToComp(m_param.toString(), false);
}

bool CFlyToProjCommand::Execute() {
    return ToProject(m_param.toString(), true);
}

bool CMoveToProjCommand::Execute() {
    return ToProject(m_param.toString(), false);
}

bool CFlyToVxmProjCenterCommand::Execute() {
    IZKDBProj* main = nullptr;
    CZKIMBoundingBox box;
    ZKSmartUnigine::IZKUNEngineMgr* engine = FindEngineMgr();
    if (!engine || !BimResBox(m_param.toString(), main, box)) return false;
    // Aims at the middle of the box itself, with the default view values and without the lift and
    // offsets used for components.
    engine->FlyToPosition(main->GetGeoCenter(), main->CvtLocalToGeo(box.MiddlePt()), kFirstView, kSecondView,
                          main->GetProj4());
    return true;
}

bool CMoveToVxmScreenViewportCommand::Execute() {
    IZKDBProj* main = nullptr;
    CZKIMBoundingBox box;
    ZKSmartUnigine::IZKUNEngineMgr* engine = FindEngineMgr();
    QORA::UNIGINE::IUnigineContextMgr* contexts = FindContextMgr();
    QORA::UNIGINE::IUnigineWidget* widget = contexts ? contexts->GetUnigineWidget() : nullptr;
    if (!engine || !widget || !BimResBox(m_param.toString(), main, box)) return false;
    const QRect rect = widget->GetWidget()->geometry();
    // The box is passed in scene coordinates, without conversion. The two numbers are half the
    // widget's size: QRect's right edge is left + width - 1, so a widget of 1920 by 1080 gives 959
    // and 539.
    engine->FlyToBox(box, (rect.right() - rect.left()) / 2, (rect.bottom() - rect.top()) / 2, kBoxFraming);
    return true;
}

}  // namespace BIZHUB
