/*
 * Runs one tool at a time along a common path: a start call ends the running tool, switches the
 * view's place mode and obtains an outline, which createComp turns into a lasting component before
 * endProcess removes it. The outline is a polyline made from a region reported by the region
 * controller, except for the hole tool, whose box is created at once and rebuilt for each new
 * size. Two GUID members carry the outline and the new component between these steps. Manager and
 * controller lookups are tested before use, so a step without its partner is skipped.
 */
#include "plugins/editor/core/CFlattenController.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QQmlContext>
#include <QUrl>
#include <QWidget>

#include <iterator>
#include <list>
#include <memory>
#include <set>
#include <string>

#include "core/engine/api/IZKUNEngineMgr.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/editor/comptree/CGisTreeController.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/TileProviderRecords.h"
#include "plugins/editor/comptree/UndoMementos.h"
#include "plugins/editor/core/CFloatViewController.h"
#include "plugins/editor/core/CRegionController.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/engine/api/ICompMgr.h"

namespace Terrix {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

// The first box of the hole tool, and the height every flatten presses to.
constexpr double kFirstBoxSize = 10.0;
constexpr float kFlattenHeight = 500.0f;
// These numbers tell the undo record which kind of component it holds, as both kinds share one
// memento class.
constexpr int kCoverKind = 0;
constexpr int kFlattenKind = 1;

template <class T>
T* Controller() {
    // Null when the controller manager is not found, so callers test the result.
    auto* controllers = BIZHUB::FindMgr<CViewControllerMgr>(kViewControllerMgrName);
    return controllers ? controllers->getController<T>() : nullptr;
}

void SetPlaceMode(CFloatViewController::PlaceMode mode) {
    if (CFloatViewController* floatView = Controller<CFloatViewController>()) floatView->setPlaceMode(mode);
}

// The two enums number the same tools differently, so a cast would pick the wrong mode: CoverTool
// is 1, but 1 among the place modes is Water and Cover is 2.
CFloatViewController::PlaceMode PlaceModeOf(CFlattenController::ToolMode mode) {
    switch (mode) {
        case CFlattenController::CoverTool: return CFloatViewController::Cover;
        case CFlattenController::FlattenTool: return CFloatViewController::Flat;
        case CFlattenController::HoleTool: return CFloatViewController::Hole;
        case CFlattenController::WaterTool: return CFloatViewController::Water;
        default: return CFloatViewController::Normal;
    }
}

// The scene selection becomes the component, or nothing for an empty GUID.
void Select(const QString& guid) {
    const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector();
    if (!selector) return;
    std::set<std::wstring> ids;
    if (!guid.isEmpty()) ids.insert(guid.toStdWString());
    selector->SelectComps(ids);
}

QString HoleImageFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/holeimage");
}

}  // namespace

CFlattenController::CFlattenController() {
    loadHoleImages();
}

QJsonArray CFlattenController::imageArray() const {
    QJsonArray images;
    for (const QString& path : m_holeImages) {
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        const int suffix = path.lastIndexOf(QLatin1String(".jpg"));
        // For /a/holeimage/brick.jpg the slash is at 12 and the suffix at 18, so mid(13, 5) gives
        // brick. QDir matches name filters without regard to case, but this search is
        // case-sensitive, so WALL.JPG keeps its suffix in the name.
        const QString name = suffix > slash ? path.mid(slash + 1, suffix - slash - 1) : path.mid(slash + 1);
        images.append(QJsonObject{{"name", name}, {"path", QUrl::fromLocalFile(path).toString()}});
    }
    return images;
}

void CFlattenController::startFlattenComp() {
    startTool(FlattenTool);
}

void CFlattenController::startCoverComp() {
    startTool(CoverTool);
}

void CFlattenController::startWaterComp() {
    startTool(WaterTool);
}

void CFlattenController::startHoleComp() {
    // Read before startTool changes the mode: starting the hole tool again while it runs must not
    // reset the image and layers already chosen.
    const bool running = m_toolMode == HoleTool;
    startTool(HoleTool);
    if (running) return;
    m_imageIndex = 0;
    m_holeTarget = kTileLayers | kTilesLayers;
    loadHoleImages();
}

void CFlattenController::startTool(ToolMode mode) {
    if (m_toolMode == mode) return;
    // endProcess sets the place mode back to Normal and forgets the old outline, so it has to come
    // before the new mode is set.
    if (m_toolMode != NoTool) endProcess();
    SetPlaceMode(PlaceModeOf(mode));
    setToolMode(mode);
}

void CFlattenController::setToolMode(ToolMode mode) {
    if (mode == m_toolMode) return;
    // Stored before the region starts, because region reports are dropped while the mode is
    // NoTool.
    m_toolMode = mode;
    if (mode == HoleTool) {
        // The hole tool needs no picked region: with no outline left from an earlier tool, this
        // places its first box.
        resizeHoleBox(kFirstBoxSize, kFirstBoxSize, kFirstBoxSize);
    } else if (CRegionController* regions = Controller<CRegionController>()) {
        regions->startRegion(this, CRegionController::Rect);
    }
}

void CFlattenController::changeHoldComp(double nLong, double nWidth, double nHeigh) {
    // Zero passes this check; a refused size leaves the present box as it is.
    if (m_toolMode != HoleTool || nLong < 0 || nWidth < 0 || nHeigh < 0) return;
    resizeHoleBox(nLong, nWidth, nHeigh);
}

// The new box stands where the old one stood, the first one under the view's centre.
void CFlattenController::resizeHoleBox(double length, double width, double height) {
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    const QString project = CurrentProjectGuid();
    if (!comps || project.isEmpty()) return;
    CZKIMTransf transf;
    if (m_outlineGuid.isEmpty()) {
        ZKSmartUnigine::IZKUNEngineMgr* engine = BIZHUB::FindEngineMgr();
        QWidget* render = BIZHUB::FindRenderWidget();
        if (engine && render) {
            CZKIMPosition point;
            // Half the widget's size is its centre: a 1920 by 1080 view picks at 960, 540.
            engine->PickPoint(render->width() / 2, render->height() / 2, point);
            transf = ZKIM::GeometryPrimitiveResource::translate_transf(
                CZKIMVector(point.GetX(), point.GetY(), point.GetZ()));
        }
    } else {
        // The transform is read before the deletion, while the GUID still leads to the old box.
        if (QORA::UNIGINE::IComp* box = comps->GetComp(m_outlineGuid)) transf = box->GetTransf();
        comps->DeleteComps({m_outlineGuid}, true);
        // Cleared at once, so a failed creation below leaves no GUID of a deleted box behind.
        m_outlineGuid.clear();
    }
    QORA::UNIGINE::IComp* box = comps->CreateBoxComp(project, CZKIMVector(length, width, height), transf, true);
    if (!box) return;
    m_outlineGuid = box->GetGuid();
    Select(m_outlineGuid);
}

// An empty region, or one reported while no tool runs, makes no outline.
void CFlattenController::OnRegionPicked(const QList<CZKIMPosition>& points) {
    if (!points.isEmpty() && m_toolMode != NoTool) onRegionPicked(points);
}

void CFlattenController::onRegionPicked(const QList<CZKIMPosition>& points) {
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    const QString project = CurrentProjectGuid();
    if (!comps || project.isEmpty() || !BIZHUB::FindBizSceneMgr()) return;
    // The actor reports the region again when it stops; one outline stays.
    removeOutlineComp();
    QORA::UNIGINE::IComp* outline = comps->CreatePolylineComp(project, points, false);
    // The picked region is cleared even when no polyline came of it, and the tool stays active for
    // another pick.
    if (CRegionController* regions = Controller<CRegionController>()) regions->clearRegionSoon();
    if (!outline) return;
    m_outlineGuid = outline->GetGuid();
    Select(m_outlineGuid);
}

void CFlattenController::createComp(int nHeigh) {
    switch (m_toolMode) {
        case CoverTool: createCoverComp(nHeigh); break;
        case FlattenTool: createFlattenComp(); break;
        case HoleTool: createHoleComp(); break;
        case WaterTool: createWaterComp(); break;
        case NoTool: break;
    }
    // Covers and flattens set m_createdGuid and end up selected; holes and water leave it empty,
    // so the selection is cleared. The tool ends even when nothing could be made, which discards
    // the outline too.
    Select(m_createdGuid);
    endProcess();
}

void CFlattenController::createCoverComp(int height) {
    createBorderComp(CoverTool, float(height));
}

void CFlattenController::createFlattenComp() {
    createBorderComp(FlattenTool, kFlattenHeight);
}

// A cover or a flatten over the 3D Tiles layers from the outline, in the GIS tree and recorded for undo.
void CFlattenController::createBorderComp(ToolMode mode, float height) {
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    if (!comps || m_outlineGuid.isEmpty()) return;
    const bool flatten = mode == FlattenTool;
    const QString project = CurrentProjectGuid();
    // Both calls take the outline by its GUID, so it has to exist until here; endProcess deletes
    // it afterwards.
    QORA::UNIGINE::IComp* made = flatten ? comps->CreateFlattenComp(project, m_outlineGuid, height, true)
                                         : comps->CreateCoverComp(project, m_outlineGuid, height, true);
    if (!made) return;
    m_createdGuid = made->GetGuid();
    if (CGisTreeController* tree = Controller<CGisTreeController>()) {
        if (flatten) tree->addFlattenItems({m_createdGuid});
        else tree->addCoverItems({m_createdGuid});
    }
    // The record is collected from the finished component, so it comes after the creation. A
    // failed creation returned above and leaves neither a tree item nor an undo step.
    FlattenBorders borders;
    CollectFlattenBorders({m_createdGuid}, borders);
    PushMemento(new CAddQxsyCompMemento(borders, flatten ? kFlattenKind : kCoverKind));
}

// A wall needs an image: without a valid one the hole is made without walls.
void CFlattenController::createHoleComp() {
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    if (!comps || m_outlineGuid.isEmpty()) return;
    // setImageIndex stores any number, so the range is checked here: with 3 images, 0 to 2 can
    // give a wall.
    const bool wall = m_hasWall && m_imageIndex >= 0 && m_imageIndex < m_holeImages.size();
    const QString image = wall ? m_holeImages.at(m_imageIndex) : QString();
    // The result is a list, so the tree and the undo record take all the holes of one outline
    // together.
    const QStringList holes = comps->CreateTerrainHoleComp(CurrentProjectGuid(), m_outlineGuid, image, m_holeTarget, wall);
    if (holes.isEmpty()) return;
    if (CGisTreeController* tree = Controller<CGisTreeController>()) tree->addHoleItems(holes);
    TerrainHoles records;
    CollectTerrainHoles(holes, records);
    PushMemento(new CAddTerHoleCompMemento(records));
}

void CFlattenController::createWaterComp() {
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    const QString project = CurrentProjectGuid();
    if (!comps || project.isEmpty()) return;
    QORA::UNIGINE::IComp* water = comps->CreateWaterMeshComp(project, m_outlineGuid, true);
    if (!water) return;
    if (CGisTreeController* tree = Controller<CGisTreeController>()) tree->addWaterItems({water->GetGuid()});
    // No memento is built here: the link records the water for undo, if one is set.
    if (const auto& pushAdd = EditorLinks().pushAdd) pushAdd({water->GetGuid()});
}

void CFlattenController::endProcess() {
    // Comes before the NoTool check, so a place mode set from elsewhere goes back to Normal as
    // well.
    SetPlaceMode(CFloatViewController::Normal);
    if (m_toolMode == NoTool) return;
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    if (!comps) return;
    Select(m_createdGuid);
    // Stopping can report the region once more, which makes a new outline while the tool mode is
    // still set. The deletion below comes after it so that this outline goes too and does not stay
    // in the scene.
    if (CRegionController* regions = Controller<CRegionController>()) regions->stopRegion();
    if (!m_outlineGuid.isEmpty()) comps->DeleteComps({m_outlineGuid}, false);
    m_outlineGuid.clear();
    m_createdGuid.clear();
    m_toolMode = NoTool;
}

void CFlattenController::setHoleTarget(int idx) {
    // Index 0 gives 1 | 4 = 5, a mask with both bits; index 1 gives 1 and index 2 gives 4.
    static constexpr int kTargets[] = {kTileLayers | kTilesLayers, kTileLayers, kTilesLayers};
    if (idx >= 0 && idx < int(std::size(kTargets))) m_holeTarget = kTargets[idx];
}

// Leaves the tool running. The hole tool's next resize then finds no old box and places a first
// one again under the view's centre.
void CFlattenController::removeOutlineComp() {
    if (m_outlineGuid.isEmpty()) return;
    if (QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr()) comps->DeleteComps({m_outlineGuid}, false);
    m_outlineGuid.clear();
}

void CFlattenController::loadHoleImages() {
    const QDir folder(HoleImageFolder());
    const QStringList files = folder.exists() ? folder.entryList({QStringLiteral("*.jpg")}, QDir::Files) : QStringList();
    // A missing or empty folder keeps the images loaded before and sends no signal.
    if (files.isEmpty()) return;
    m_holeImages.clear();
    for (const QString& file : files) m_holeImages.append(folder.absoluteFilePath(file));
    emit imageArrayChanged();
}

void CFlattenController::InitContext(QQmlContext* context) {
    context->setContextProperty(QStringLiteral("flattenControl"), this);
}

}  // namespace Terrix
