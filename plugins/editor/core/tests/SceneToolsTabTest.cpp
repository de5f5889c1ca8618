// The scene tools in the editor's window over the service's 3D Tiles city:
// the roam panel drives the engine's camera settings and keeps them in its
// file, the headset refuses to start with a reason; the business frame's
// weather, roaming and display panels show and drive the engine; regions dragged and
// clicked with the mouse in the top view become flatten, cover and water
// components, a sized box becomes a hole whose walls show in the picture,
// and undo takes each away again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

#include <memory>
#include <utility>

#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/interaction/enginemgr/CZKUNEngineMgr.h"
#include "framework/kernel/IFramework.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/CFlattenController.h"
#include "plugins/editor/core/CFloatViewController.h"
#include "plugins/editor/core/CPhysicsTool.h"
#include "plugins/editor/core/CRegionController.h"
#include "plugins/editor/core/CTerrainController.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/CVisibleControll.h"
#include "plugins/editor/core/tests/ContentTab.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/ICompVisibleMgr.h"
#include "plugins/engine/api/IServerProjectModel.h"
#include "testing/engine/LogCapture.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/X11Input.h"

namespace {

using namespace ZKIM::GeometryPrimitiveResource;
using Terrix::CFlattenController;
using Terrix::CFloatViewController;

class SceneTools : public ContentTab {
protected:
    static constexpr int kCityImportTimeoutMs = 60000;

    template <class T>
    static T* Registered(const char* name) {
        return dynamic_cast<T*>(QORA::GetFramework()->GetMgrObject(QString::fromLatin1(name)));
    }
    template <class T>
    static T* Controller() {
        auto* controllers = Registered<Terrix::CViewControllerMgr>("VIEWCONTROLLER_MGR");
        return controllers ? controllers->getController<T>() : nullptr;
    }
    static QORA::UNIGINE::ICompMgr* Comps() {
        return Registered<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName);
    }
    // The project's components of the inner type.
    static QStringList CompsOfType(const QString& project, const QString& type) {
        QStringList typed;
        for (const QString& guid : ProjectComps(project))
            if (QORA::UNIGINE::IComp* comp = Comps()->GetComp(guid); comp && comp->GetType() == type) typed << guid;
        return typed;
    }
    static QStringList ProjectComps(const QString& project = TabProject()) {
        QStringList guids;
        Comps()->GetAllCompGuids(project, guids, QString());
        return guids;
    }
    void SetUp() override {
        ContentTab::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Tools() && FloatView() && Regions());
        // A tool another test started (the scene model list starts water and cover) is ended.
        Tools()->endProcess();
        // The panels share one place over the view: those other tests left open are closed.
        static const std::pair<const char*, const char*> panels[] = {
            {"tool_压平", "regionItem"},         {"tool_地形", "resCategoryItem"}, {"tool_转换", "convertItem"},
            {"tool_漫游", "roamItem"},           {"tool_阵列", "compArrayDialog"}, {"tool_基准点", "posTransDialog"},
            {"tool_模型库", "cloudModelItem"},   {"tool_场景模型", "sceneModelItem"}, {"tool_楼层匹配", "floorMatchItem"},
            {"tool_OSM", "osmWebItem"},          {"tool_BIM工程", "bimDownloadItem"},
            {"tool_天气", "weatherItem"},         {"tool_漫游方式", "roamModeItem"}, {"tool_显示", "displayItem"},
        };
        for (const auto& [tool, panel] : panels) ClosePanel(tool, panel);
        if (CompsOfType(TabProject(), "Type_Qxsy").isEmpty()) ImportCity();
    }
    void TearDown() override {
        if (Tools()) Tools()->endProcess();
        ClosePanel("tool_压平", "regionItem");
        ClosePanel("tool_漫游", "roamItem");
        ContentTab::TearDown();
    }

    static CFlattenController* Tools() { return Controller<CFlattenController>(); }
    static CFloatViewController* FloatView() { return Controller<CFloatViewController>(); }
    static Terrix::CRegionController* Regions() { return Controller<Terrix::CRegionController>(); }
    static Terrix::CPhysicsTool* Roam() {
        return qobject_cast<Terrix::CPhysicsTool*>(
            Frame()->rootContext()->contextProperty(QStringLiteral("physicsTool")).value<QObject*>());
    }

    // The service's map and 3D Tiles layers, picked in the resource panel.
    void ImportCity() {
        auto* resources = Controller<Terrix::CTerrainController>();
        ASSERT_TRUE(resources);
        QSignalSpy finished(resources, &Terrix::CTerrainController::importFinished);
        ASSERT_TRUE(Click("tool_地形"));
        ASSERT_TRUE(Click("terrainListLayer_citymap"));
        ASSERT_TRUE(Click("photoListLayer_city"));
        ASSERT_TRUE(Click("resImport"));
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, kCityImportTimeoutMs));
        ClosePanel("tool_地形", "resCategoryItem");
    }

    // A tool's panel is closed after use.
    static void ClosePanel(const QString& tool, const QString& panel) {
        if (QQuickItem* shown = Item(panel); shown && shown->isVisible()) EXPECT_TRUE(Click(tool));
    }
    // The frame point of the engine view's centre, offset.
    static QPoint ViewPoint(const QPoint& offset = QPoint()) {
        QQuickItem* view = Item("bizEvent_unigineItem");
        return view->mapToScene(QPointF(view->width() / 2, view->height() / 2)).toPoint() + offset;
    }
    static QColor FramePixel(const QPoint& at) {
        const QPoint global = Frame()->mapToGlobal(at);
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(global);
    }
    // The wall-red pixels of the 100 x 100 square around the frame point.
    static int RedPixels(const QPoint& around) {
        const QPoint global = Frame()->mapToGlobal(around);
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        int count = 0;
        for (int y = global.y() - 50; y < global.y() + 50; ++y)
            for (int x = global.x() - 50; x < global.x() + 50; ++x) {
                const QColor pixel = screen.pixelColor(x, y);
                count += pixel.red() > 150 && pixel.green() < 60 && pixel.blue() < 60;
            }
        return count;
    }
    static void Drag(const QPoint& from, const QPoint& to) {
        QTest::mousePress(Frame(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(Frame(), from + (to - from) * step / 4);
            QTest::qWait(30);
        }
        QTest::mouseRelease(Frame(), Qt::LeftButton, Qt::NoModifier, to);
    }
    // The scene point under the frame point, when something is there.
    static bool PickAt(const QPoint& at, CZKIMPosition& point) {
        QWidget* render = BIZHUB::FindRenderWidget();
        const QPoint pixel = render->mapFromGlobal(Frame()->mapToGlobal(at));
        return Engine()->PickPoint(pixel.x(), pixel.y(), point);
    }
    // The scene point under the frame point once the tiles there stop refining: ten looks in a row
    // agree (a tile between its build and its show leaves the point empty for a moment).
    static ::testing::AssertionResult SteadyPointAt(const QPoint& at, CZKIMPosition& point) {
        int steadyLooks = 0, looks = 0, misses = 0;
        double lastMove = 0;
        if (waitUntil(
                [&] {
                    CZKIMPosition now;
                    const bool picked = PickAt(at, now);
                    ++looks;
                    misses += !picked;
                    lastMove = now.DistToPt(point);
                    steadyLooks = picked && lastMove < 1e-6 ? steadyLooks + 1 : 0;
                    point = now;
                    return steadyLooks >= 10;
                },
                60000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no ten looks in a row agreed within 60 s: " << looks << " looks, "
                                             << misses << " of them on nothing, the last moved " << lastMove << " m";
    }
    // Looking straight down on the city from the height.
    static void LookDown(double height) {
        Engine()->SetCameraPosition(CZKIMPosition(0, 0, height));
        Engine()->SetCameraDirection(CZKIMVector(0, 0, -1), CZKIMVector(0, 1, 0));
    }
};

TEST_F(SceneTools, TheRoamPanelSetsTheCameraKeepsItInItsFileAndTheHeadsetRefusesWithAReason) {
    Terrix::CPhysicsTool* roam = Roam();
    ASSERT_TRUE(roam);
    ASSERT_TRUE(Click("tool_漫游"));
    for (int mode : {2, 5}) {
        ASSERT_TRUE(Click(QStringLiteral("roamMode%1").arg(mode)));
        EXPECT_EQ(roam->wanderMode(), mode) << "walking, then flying";
    }
    // A click at three quarters of the slider's track.
    QQuickItem* slider = Item("roamSpeed");
    ASSERT_TRUE(slider);
    const QPoint quarter = slider->mapToScene(QPointF(slider->width() * 0.75, slider->height() / 2)).toPoint();
    QTest::mouseClick(Frame(), Qt::LeftButton, Qt::NoModifier, quarter);
    const double speed = slider->property("value").toDouble();
    ASSERT_GT(speed, 0.6);
    ASSERT_LT(speed, 0.9);
    EXPECT_NEAR(Engine()->GetMoveSpeed(), 16 * speed * speed, 1e-3);
    EXPECT_NEAR(roam->speed(), speed, 1e-4) << "read back from the engine";
    ASSERT_TRUE(Click("roamOutline"));
    EXPECT_TRUE(roam->enableOutline());

    QFile file(QStringLiteral("RoamConfig.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "beside the program, its working folder";
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    EXPECT_EQ(saved.value("roam").toInt(), 5);
    EXPECT_NEAR(saved.value("speed").toDouble(), speed, 1e-9);
    EXPECT_EQ(saved.value("enable_outline").toInt(), 1);

    // No headset runtime on this machine: the engine logs why, the user is told.
    LogCapture vrLog;
    ASSERT_TRUE(Click("roamVr"));
    ASSERT_EQ(vrLog.errors.size(), 1u);
    EXPECT_NE(vrLog.errors.front().find("OpenVR"), std::string::npos) << vrLog.errors.front();
    EXPECT_TRUE(waitUntil([] { return TipText().contains("VR"); }, 5000)) << TipText().toStdString();
    EXPECT_FALSE(roam->vr());
    EXPECT_FALSE(Item("roamVr")->property("checked").toBool());

    roam->setWanderMode(0);
    roam->setEnableOutline(false);
    QFile::remove(QStringLiteral("RoamConfig.json"));
}

// The business frame's panels hosted over the view, clicked through the X server: the weather panel
// shows the engine's weather as it opens, the roaming panel's mode switches the engine's player, the
// display panel's check hides the components of a type and a second one shows them again.
TEST_F(SceneTools, TheWeatherRoamingAndDisplayPanelsOfTheBusinessFrameDriveTheEngine) {
    auto userClick = [](QQuickItem* item, double fx = 0.5, double fy = 0.5) {
        return item && x11input::click(Frame()->mapToGlobal(
                           item->mapToScene(QPointF(item->width() * fx, item->height() * fy)).toPoint()));
    };
    auto opened = [](const QString& name) {
        return waitUntil(
            [&name] {
                QQuickItem* item = Item(name);
                return item && item->isVisible();
            },
            10000);
    };

    ASSERT_TRUE(userClick(Item("tool_天气")));
    ASSERT_TRUE(opened("slider:日照"));
    QQuickItem* weather = Item("weatherItem");
    for (const char* row : {"日照", "云层", "风", "雨"})
        EXPECT_NE(Item(QStringLiteral("slider:%1").arg(QString::fromUtf8(row))), nullptr) << row;
    const double day = Frame()
                           ->rootContext()
                           ->contextProperty("weatherSource")
                           .value<QObject*>()
                           ->property("sun")
                           .toDouble();
    EXPECT_DOUBLE_EQ(Item("slider:日照")->property("value").toDouble(), day)
        << "read from the engine as it opened";
    // The panel's background on the screen: its blue ground darkening from the top to the bottom.
    QQuickItem* face = Item("weatherItemContent")->property("item").value<QQuickItem*>();
    ASSERT_NE(face, nullptr);
    auto shownAt = [&](double x, double y) {
        const QPoint at = Frame()->mapToGlobal(face->mapToScene(QPointF(x, y)).toPoint());
        return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    };
    EXPECT_TRUE(waitUntil([&] {
        const QColor top = shownAt(10, 10), bottom = shownAt(10, face->height() - 10);
        return top.blue() > bottom.blue() + 10 && bottom.blue() > bottom.red();
    })) << shownAt(10, 10).name().toStdString() << " over " << shownAt(10, face->height() - 10).name().toStdString();
    ASSERT_TRUE(userClick(Item("tool_天气")));
    ASSERT_TRUE(waitUntil([&] { return !weather->isVisible(); }));

    // Walking, chosen in the open list of modes (the third entry, 25 high, below the box).
    auto* engine = dynamic_cast<ZKSmartUnigine::CZKUNEngineMgr*>(Engine());
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(userClick(Item("tool_漫游方式")));
    ASSERT_TRUE(opened("modes"));
    QQuickItem* modes = Item("modes");
    ASSERT_TRUE(userClick(modes));
    ASSERT_TRUE(
        waitUntil([&] { return modes->property("popup").value<QObject*>()->property("opened").toBool(); }));
    ASSERT_TRUE(userClick(modes, 0.5, (modes->height() + 1 + 2 * 25 + 12) / modes->height()));
    EXPECT_TRUE(waitUntil([&] { return engine->GetPlayerController()->GetPlayerMode() == 3; }, 10000))
        << engine->GetPlayerController()->GetPlayerMode();
    EXPECT_EQ(modes->property("currentText").toString(), "步行漫游");
    QObject* roam = Frame()->rootContext()->contextProperty("roamSource").value<QObject*>();
    QMetaObject::invokeMethod(roam, "SetWanderMode", Q_ARG(int, 0), Q_ARG(QString, QString()));
    ASSERT_TRUE(userClick(Item("tool_漫游方式")));
    ASSERT_TRUE(waitUntil([] { return !Item("roamModeItem")->isVisible(); }));

    // The project's first component type, hidden by its check and shown again.
    auto* types = Controller<Terrix::CVisibleControll>();
    ASSERT_TRUE(types && types->typeModel()->rowCount() > 0);
    const QString type =
        types->typeModel()->index(0, 0).data(Terrix::kItemRecordRole).toMap().value("name").toString();
    QORA::UNIGINE::ICompVisibleMgr* visibility = Proxy()->GetCurProject()->GetCompVisibleMgr();
    ASSERT_TRUE(userClick(Item("tool_显示")));
    const QString box = "check:" + type;
    ASSERT_TRUE(opened(box));
    ASSERT_TRUE(userClick(Item(box)));
    EXPECT_TRUE(waitUntil([&] { return !visibility->GetVisibilityMap().value(type, true); }, 10000))
        << type.toStdString();
    EXPECT_TRUE(waitUntil([&] { return Item(box)->property("state").toInt() == Qt::Unchecked; }));
    ASSERT_TRUE(userClick(Item(box)));
    EXPECT_TRUE(waitUntil([&] { return visibility->GetVisibilityMap().value(type, false); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return Item(box)->property("state").toInt() == Qt::Checked; }));
    ASSERT_TRUE(userClick(Item("tool_显示")));
    ASSERT_TRUE(waitUntil([] { return !Item("displayItem")->isVisible(); }));
}

TEST_F(SceneTools, AFlattenedRectangleAndACoveredPolygonBecomeComponentsThatUndoTakesAway) {
    // Looking at the city from the south.
    Engine()->SetCameraPosition(CZKIMPosition(0, -150, 250));
    Engine()->SetCameraDirection(CZKIMVector(0, 150, -250), CZKIMVector(0, 0, 1));
    QColor steady;
    ASSERT_TRUE(SteadyPixel(QPoint(), steady));
    // The top view picks the same point, so the finer tiles that may still arrive must have arrived.
    CZKIMPosition looked;
    ASSERT_TRUE(SteadyPointAt(ViewPoint(), looked));
    const double distance = Engine()->GetCameraPosition().DistToPt(looked);
    ASSERT_TRUE(Click("tool_压平"));
    ASSERT_TRUE(Click("regionFlatten"));
    EXPECT_EQ(FloatView()->placeMode(), CFloatViewController::Flat);
    EXPECT_TRUE(Item("placeModeHint")->isVisible());
    // The camera looks straight down on the point it looked at, from as far.
    const CZKIMPosition camera = Engine()->GetCameraPosition();
    EXPECT_NEAR(camera.GetX(), looked.GetX(), 1e-3);
    EXPECT_NEAR(camera.GetY(), looked.GetY(), 1e-3);
    EXPECT_NEAR(camera.GetZ(), looked.GetZ() + distance, 1e-3);
    ASSERT_TRUE(SteadyPixel(QPoint(), steady));
    const QStringList before = ProjectComps();
    Drag(ViewPoint(QPoint(60, -60)), ViewPoint(QPoint(200, 100)));
    ASSERT_TRUE(waitUntil([] { return !Tools()->outlineGuid().isEmpty(); }, 5000)) << "the region's outline";
    QTest::qWait(200);
    EXPECT_EQ(ProjectComps().size(), before.size() + 1) << "one outline";
    const QStringList flattens = CompsOfType(TabProject(), "Type_FlattenComp");
    QSignalSpy finished(FloatView(), &CFloatViewController::placeFinished);
    ASSERT_TRUE(Type("holeDepth", "30"));
    ASSERT_TRUE(Click("regionCreate"));

    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(Tools()->toolMode(), CFlattenController::NoTool);
    EXPECT_EQ(ProjectComps().size(), before.size() + 1) << "the outline is gone, the flatten is there";
    QStringList made = CompsOfType(TabProject(), "Type_FlattenComp");
    for (const QString& guid : flattens) made.removeOne(guid);
    ASSERT_EQ(made.size(), 1);
    ZKSmartPyramid::SZKTLBorderInfo border;
    ASSERT_TRUE(Comps()->GetComp(made.first())->GetBorderInfo(border));
    EXPECT_EQ(border.height, 500.0) << "a flatten presses to one height whatever is typed";

    // The cover is the scene model list's. Its rectangle is dropped when the user switches to a
    // polygon, which is then clicked on the roofs.
    const QStringList covers = CompsOfType(TabProject(), "Type_CoverComp");
    const QStringList withoutOutline = ProjectComps();
    Tools()->startCoverComp();
    EXPECT_EQ(FloatView()->placeMode(), CFloatViewController::Cover);
    Drag(ViewPoint(QPoint(60, -60)), ViewPoint(QPoint(200, 100)));
    ASSERT_TRUE(waitUntil([] { return !Tools()->outlineGuid().isEmpty(); }, 5000)) << "the rectangle's outline";
    ASSERT_TRUE(Click("regionMode1"));
    EXPECT_EQ(Regions()->regionMode(), Terrix::CRegionController::Polygon);
    EXPECT_TRUE(Tools()->outlineGuid().isEmpty());
    EXPECT_EQ(ProjectComps(), withoutOutline) << "the rectangle's outline is deleted";
    for (const QPoint& corner : {QPoint(60, -60), QPoint(200, -60), QPoint(130, 100)})
        QTest::mouseClick(Frame(), Qt::LeftButton, Qt::NoModifier, ViewPoint(corner));
    QTest::keyClick(Frame(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return !Tools()->outlineGuid().isEmpty(); }, 5000)) << "the polygon's outline";
    ASSERT_TRUE(Click("regionCreate"));
    made = CompsOfType(TabProject(), "Type_CoverComp");
    for (const QString& guid : covers) made.removeOne(guid);
    ASSERT_EQ(made.size(), 1);
    ASSERT_TRUE(Comps()->GetComp(made.first())->GetBorderInfo(border));
    EXPECT_EQ(border.height, 30.0) << "the typed height";

    Terrix::FindEditorContext()->actionUndo();
    EXPECT_EQ(CompsOfType(TabProject(), "Type_CoverComp"), covers);
    Terrix::FindEditorContext()->actionUndo();
    EXPECT_EQ(CompsOfType(TabProject(), "Type_FlattenComp"), flattens);
    ASSERT_TRUE(Click("regionMode0"));
}

// A tool started while another runs ends it; the other's delayed stop must not end the new picking.
TEST_F(SceneTools, SwitchingToolsEndsTheFirstAndKeepsTheSecondPicking) {
    LookDown(300);
    Tools()->startHoleComp();
    const QString box = Tools()->outlineGuid();
    ASSERT_TRUE(Comps()->GetComp(box)) << "the first box under the view's centre";
    Tools()->startFlattenComp();
    EXPECT_FALSE(ProjectComps().contains(box)) << "the hole tool's box is deleted";
    EXPECT_EQ(FloatView()->placeMode(), CFloatViewController::Flat);
    Tools()->startWaterComp();
    EXPECT_EQ(FloatView()->placeMode(), CFloatViewController::Water);
    QTest::qWait(300);
    Drag(ViewPoint(QPoint(60, -60)), ViewPoint(QPoint(200, 100)));
    EXPECT_TRUE(waitUntil([] { return !Tools()->outlineGuid().isEmpty(); }, 5000)) << "the water tool still picks";
    const QStringList waters = CompsOfType(TabProject(), "Type_WaterMeshComp");
    Tools()->createComp(0);
    EXPECT_EQ(CompsOfType(TabProject(), "Type_WaterMeshComp").size(), waters.size() + 1);
    Terrix::FindEditorContext()->actionUndo();
    EXPECT_EQ(CompsOfType(TabProject(), "Type_WaterMeshComp"), waters);

    // Without a picked region there is nothing to make, and the tool ends all the same.
    Tools()->startFlattenComp();
    const QStringList before = ProjectComps();
    Tools()->createComp(0);
    EXPECT_EQ(Tools()->toolMode(), CFlattenController::NoTool);
    EXPECT_EQ(FloatView()->placeMode(), CFloatViewController::Normal);
    EXPECT_EQ(ProjectComps(), before);
}

// The outline is temporary: it is never saved with the project.
TEST_F(SceneTools, SavingDropsTheOutlineAndTheToolRunsOn) {
    LookDown(300);
    const QStringList before = ProjectComps();
    ASSERT_TRUE(Click("tool_压平"));
    ASSERT_TRUE(Click("regionFlatten"));
    Drag(ViewPoint(QPoint(60, -60)), ViewPoint(QPoint(200, 100)));
    ASSERT_TRUE(waitUntil([] { return !Tools()->outlineGuid().isEmpty(); }, 5000));
    ASSERT_TRUE(Click("tool_保存"));
    EXPECT_TRUE(Tools()->outlineGuid().isEmpty());
    EXPECT_EQ(ProjectComps(), before);
    EXPECT_EQ(Tools()->toolMode(), CFlattenController::FlattenTool);
    EXPECT_EQ(FloatView()->placeMode(), CFloatViewController::Flat);
}

TEST_F(SceneTools, AHoleUnderTheViewsCentreCutsTheCityShowsItsWallsAndUndoFillsIt) {
    const QString folder = QCoreApplication::applicationDirPath() + "/holeimage";
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::unique_ptr<const QString, void (*)(const QString*)> removeFolder(
        &folder, [](const QString* path) { QDir(*path).removeRecursively(); });
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    ASSERT_TRUE(red.save(folder + "/red.jpg"));
    LookDown(300);
    const QPoint centre = ViewPoint();
    const QPoint away = ViewPoint(QPoint(150, 150));
    QColor steady;
    ASSERT_TRUE(SteadyPixel(QPoint(), steady));
    const QColor aside = FramePixel(away);
    ASSERT_EQ(RedPixels(centre), 0);

    ASSERT_TRUE(Click("tool_压平"));
    ASSERT_TRUE(Click("regionHole"));
    EXPECT_EQ(FloatView()->placeMode(), CFloatViewController::Hole);
    const QString first = Tools()->outlineGuid();
    ASSERT_TRUE(Comps()->GetComp(first));
    CZKIMTransf place;
    Comps()->GetCompTransf(first, place);
    ASSERT_TRUE(Type("holeLength", "-1"));
    ASSERT_TRUE(Click("regionResize"));
    EXPECT_EQ(Tools()->outlineGuid(), first) << "a negative size changes nothing";
    ASSERT_TRUE(Type("holeLength", "20"));
    ASSERT_TRUE(Type("holeWidth", "20"));
    ASSERT_TRUE(Type("holeDepth", "100"));
    ASSERT_TRUE(Click("regionResize"));
    const QString box = Tools()->outlineGuid();
    ASSERT_NE(box, first);
    CZKIMTransf moved;
    Comps()->GetCompTransf(box, moved);
    EXPECT_TRUE(moved == place) << "the new box stands where the first stood";
    ASSERT_TRUE(Click("regionWall"));
    ASSERT_TRUE(Click("holeImage_red"));

    const QStringList holes = CompsOfType(TabProject(), "Type_HoleComp");
    ASSERT_TRUE(Click("regionCreate"));
    EXPECT_GT(CompsOfType(TabProject(), "Type_HoleComp").size(), holes.size());
    BIZHUB::FindSceneSelector()->SelectComps({});
    EXPECT_TRUE(waitUntil([&] { return RedPixels(centre) > 100; }, 10000)) << "the hole's red walls show";
    EXPECT_EQ(FramePixel(away), aside) << "the city around the hole stays";

    Terrix::FindEditorContext()->actionUndo();
    EXPECT_EQ(CompsOfType(TabProject(), "Type_HoleComp"), holes);
    EXPECT_TRUE(waitUntil([&] { return RedPixels(centre) == 0; }, 10000)) << "the city is whole again";
    ASSERT_TRUE(Click("regionWall"));
}

}  // namespace
