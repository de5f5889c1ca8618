// Click selection and rectangle selection through the business scene
// selector against the engine layer's own PickByScreen and SelectByRect on
// the same view: the engine scene plug-in and the business plug-in loaded
// through the kernel on a virtual X server, a 1280 x 720 render widget,
// 10,000 box components of one project in a 100 x 100 grid seen from above.
// The rectangle covers 1,000 of them. The selector's figures include what it
// adds to the pick: the component lookups, the highlight and the observers.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "framework/kernel/IFramework.h"
#include "plugins/biz/CFloorInfoMgr.h"
#include "plugins/biz/CSceneSelector.h"
#include "plugins/biz/IBizSceneMgr.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/context/IUnigineContextMgr.h"
#include "plugins/engine/widget/IUnigineWidget.h"
#include "testing/TempDir.h"
#include "testing/XvfbServer.h"
#include "testing/db/TestValues.h"
#include "testing/engine/BoxWorld.h"
#include "testing/engine/EngineData.h"
#include "testing/qt/QtTestApp.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

constexpr int kSide = 100;  // 10,000 boxes
constexpr double kSpacing = 2.0;

// Keeps the guids of the loaded projects, so that a wait can look for one project and not just for
// any load.
struct Loads : QORA::UNIGINE::IProjectObserver {
    void OnProjectLoaded(const QString& guid) override { loaded.append(guid); }
    QStringList loaded;
};

template <class T>
T* Mgr(const char* name) {
    // The cast gives null when the registered object is not of the type asked for.
    return dynamic_cast<T*>(QORA::GetFramework()->GetMgrObject(QString::fromLatin1(name)));
}

// The running engine with the boxes in view, built once for all the benchmarks. The constructor
// stops at the first step that fails, leaving a text in failure and the later pointers null, so a
// benchmark must pass Ready before it uses any member. The X server is declared first and is
// therefore destroyed last.
struct Scene {
    XvfbServer xvfb;
    TempDir temp{"biz-select-bench"};
    Loads loads;
    std::string failure;
    QORA::UNIGINE::IUnigineContextMgr* context = nullptr;
    BIZHUB::CSceneSelector* selector = nullptr;
    ZKSmartUnigine::IZKUNSceneManager* sceneMgr = nullptr;
    QPoint centre;
    QPoint rectFrom, rectTo;
    QString projGuid;

    Scene() {
        if (!qtTestAppOnXvfb(xvfb, failure, "1600x1000x24")) return;
        const std::filesystem::path data = QCoreApplication::applicationDirPath().toStdString() + "/data";
        std::error_code error;
        // Starts from an empty data folder, so nothing from an earlier run is reused. The
        // error_code form does not throw, and its result is not looked at.
        std::filesystem::remove_all(data, error);
        if (!installEngineData(data, failure) || !writeBoxWorld(data, "default", "1 0 0")) return;
        qApp->setProperty("ipcServer", "home");
        qApp->setProperty("x", 0);
        qApp->setProperty("y", 0);
        qApp->setProperty("w", 1280);
        qApp->setProperty("h", 768);
        QORA::GetFramework()->Init();
        QORA::IFuncPlugMgr* plugs = QORA::GetFramework()->GetFuncPlugMgr();
        // The engine plug-in is loaded first, and the business one is not tried if that fails. An
        // empty result means the load failed, with the reason in LastError.
        if (plugs->LoadPlug(ZK_ENGINE_PLUG).isEmpty() || plugs->LoadPlug(ZK_BIZ_PLUG).isEmpty()) {
            failure = plugs->LastError().toStdString();
            return;
        }
        context = Mgr<QORA::UNIGINE::IUnigineContextMgr>(QORA::UNIGINE::kContextMgrName);
        // The context is tested before EngineMgr() is called, because that helper dereferences it.
        // The engine counts as started once it has a world name.
        if (!waitUntil([&] { return context->GetEngineContext() && !EngineMgr()->GetWorldName().empty(); }, 90000)) {
            failure = "the engine did not start";
            return;
        }
        // Resizes the top-level window and not the render widget. PixelOf reads the widget's real
        // size, so this must come before OpenBoxes works out its pixels.
        context->GetUnigineWidget()->GetWidget()->window()->resize(1280, 720 + 40);
        if (!OpenBoxes()) return;
        auto* sceneManager = Mgr<BIZHUB::IBizSceneMgr>("BIZSCENEMGR");
        selector = dynamic_cast<BIZHUB::CSceneSelector*>(sceneManager->GetSceneSelector().get());
        selector->SetEnable(true);
        sceneMgr = context->GetEngineContext()->GetSceneManager();
        // Ready takes an empty text as success.
        failure.clear();
    }
    ZKSmartUnigine::IZKUNEngineMgr* EngineMgr() { return context->GetEngineContext()->GetEngineMgr(); }

    bool OpenBoxes() {
        context->InitProjMgr(QString());
        ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
        const ZKSmartFormat::SZKFTGuid guid = ZKSmartDB::testing::TestGuid(7);
        db->CreateProj(guid, L"bench", L"CIM", CZKIMPosition(121.5, 31.2, 0), temp.wide());
        // The project is saved before it is opened from the same folder below.
        db->SaveChange();
        auto* projects = Mgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName);
        const QString text = QString::fromStdWString(guid.GetText());
        projGuid = text;
        // Added before the load starts, so the end of the load cannot be missed.
        projects->AddProjectObserver(&loads);
        projects->OpenProjects({text}, QString::fromStdWString(temp.wide()), false);
        projects->LoadProjects({text});
        // The comma expression stores the reason and yields false in one statement. The same form
        // is used below.
        if (!waitUntil([&] { return loads.loaded.contains(text); }, 30000)) return (failure = "no project", false);
        auto* comps = Mgr<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName);
        for (int row = 0; row < kSide; ++row)
            for (int column = 0; column < kSide; ++column) {
                // Row 2, column 3 gives the position (6, 4, 0). Boxes of size 1 at a spacing of 2
                // leave gaps of 1 between neighbours.
                const CZKIMVector at(column * kSpacing, row * kSpacing, 0);
                comps->CreateBoxComp(text, CZKIMVector(1, 1, 1), ZKIM::GeometryPrimitiveResource::translate_transf(at), false);
            }
        const double middle = (kSide - 1) * kSpacing / 2;
        // From 150 units up, looking down at 60 degrees onto the middle of the grid.
        const CZKIMVector direction(0, 0.5, -std::sqrt(0.75)), up(0, std::sqrt(0.75), 0.5);
        // Falling 150 units at 60 degrees carries the line of sight 150 / sqrt(3), about 86.6,
        // forward in y. The middle is 99 * 2 / 2 = 99, so the camera stands at y of about 12.4 and
        // looks exactly at (99, 99, 0).
        EngineMgr()->SetCameraPosition(CZKIMPosition(middle, middle - 150 / std::sqrt(3.0), 150));
        EngineMgr()->SetCameraDirection(direction, up);
        // The exact middle, 99, lies halfway between the rows at 98 and 100, where a click could
        // fall into a gap. This gives 50 * 2 = 100, the position of the box in row 50, column 50.
        const double nearMiddle = kSide / 2 * kSpacing;
        // The camera must be set by now, as PixelOf projects through its current state.
        centre = PixelOf(CZKIMPosition(nearMiddle, nearMiddle, 1));
        // The wait below picks at the very pixel the click benchmarks use, so they start only when
        // a click there hits something.
        ZKSmartUnigine::IZKUNSceneManager* scene = context->GetEngineContext()->GetSceneManager();
        // Until the boxes are drawn.
        if (!waitUntil([&] { return scene->PickByScreen(centre.x(), centre.y()).text != L"none"; }, 300000))
            return (failure = "the boxes did not show", false);
        // About 1,000 boxes: 40 columns by 25 rows around the middle.
        rectFrom = PixelOf(CZKIMPosition(middle - 20 * kSpacing, middle + 12.5 * kSpacing, 0));
        // The corners span x from 59 to 139 and y from 74 to 124 on the ground. The first has the
        // larger y, which is farther away and so higher on the screen. The tilted view turns a
        // screen rectangle into a trapezoid on the ground, so the count is only near 1,000.
        rectTo = PixelOf(CZKIMPosition(middle + 20 * kSpacing, middle - 12.5 * kSpacing, 0));
        return true;
    }
    // The render-widget pixel of the scene point.
    QPoint PixelOf(const CZKIMPosition& point) {
        ZKSmartUnigine::SZKUNCameraInfo camera;
        EngineMgr()->GetCameraInfo(camera);
        QWidget* widget = context->GetUnigineWidget()->GetWidget();
        const CZKIMVector offset = point - camera.position;
        // Here * is the cross product and % the dot product: direction (0, 0.5, -0.87) with up (0,
        // 0.87, 0.5) gives right as (1, 0, 0).
        const CZKIMVector right = camera.direction * camera.up;
        // Half the height of the view at the point's depth, with fov as the vertical angle in
        // radians. The point must lie in front of the camera, or the depth is not positive and the
        // result means nothing.
        const double half = std::tan(camera.fov / 2) * (offset % camera.direction);
        const double sx = (offset % right) / (half * camera.aspect), sy = (offset % camera.up) / half;
        // Maps -1..1 to pixels, with y turned over because pixel rows count downwards. On a 1280 x
        // 720 widget a point on the line of sight has sx = sy = 0 and lands at (640, 360).
        return QPoint(int(std::lround((sx + 1) / 2 * widget->width())), int(std::lround((1 - sy) / 2 * widget->height())));
    }
};

Scene& TheScene() {
    // Built on the first call, which Ready makes, so the long start-up stays outside the timed
    // loops.
    static Scene scene;
    return scene;
}

bool Ready(benchmark::State& state) {
    if (TheScene().failure.empty()) return true;
    state.SkipWithError(TheScene().failure.c_str());
    return false;
}

// The clicks are timed by hand: pausing the benchmark's timer costs more
// than a click and would be counted with it.
template <class F>
void TimeEach(benchmark::State& state, F&& timed, const std::function<void()>& after = {}) {
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto start = Clock::now();
        timed();
        // The time is handed over in seconds and counts only for benchmarks registered with
        // UseManualTime.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // Runs after the clock has been read, so the clean-up is not in the figure.
        if (after) after();
    }
}

void BM_SelectorClick(benchmark::State& state) {
    if (!Ready(state)) return;
    Scene& scene = TheScene();
    // The selection is emptied after each click, so every click starts with nothing selected.
    TimeEach(
        state, [&] { scene.selector->PickAt(scene.centre); }, [&] { scene.selector->SelectComps({}); });
}

void BM_EnginePickByScreen(benchmark::State& state) {
    if (!Ready(state)) return;
    Scene& scene = TheScene();
    // DoNotOptimize keeps the otherwise unused result of the pick alive.
    TimeEach(state, [&] { benchmark::DoNotOptimize(scene.sceneMgr->PickByScreen(scene.centre.x(), scene.centre.y())); });
}

void BM_SelectorRectangle(benchmark::State& state) {
    if (!Ready(state)) return;
    Scene& scene = TheScene();
    std::set<std::wstring> selected;
    for (auto _ : state) {
        scene.selector->onSelect(false, scene.rectFrom, scene.rectTo);
        state.PauseTiming();
        scene.selector->GetSelection(selected);
        // Reported so that it can be set against "found" of the engine benchmark: the two times
        // compare fairly only when the counts are close.
        state.counters["selected"] = double(selected.size());
        scene.selector->SelectComps({});
        state.ResumeTiming();
    }
}

void BM_EngineSelectByRect(benchmark::State& state) {
    if (!Ready(state)) return;
    Scene& scene = TheScene();
    std::size_t found = 0;
    for (auto _ : state)
        found = scene.sceneMgr->SelectByRect(scene.rectFrom.x(), scene.rectFrom.y(), scene.rectTo.x(), scene.rectTo.y()).size();
    state.counters["found"] = double(found);
}

// The floor category cache of the 10,000 components taken as one model: the
// tree computed from the components and written, against read from its file.
void FloorCacheJob(benchmark::State& state, bool withFile) {
    if (!Ready(state)) return;
    auto* floors = Mgr<BIZHUB::FLOORINFO::CFloorInfoMgr>("FloorInfoMgr");
    BIZHUB::FLOORINFO::CFloorCategoryCache& cache = floors->Cache();
    // The path is built from the cache's own folder and the project's guid, so that removing this
    // file makes the cache compute the tree again.
    const QString file = BIZHUB::FLOORINFO::CacheFilePath(cache.Folder(), TheScene().projGuid);
    const auto analyse = [&] {
        bool done = false;
        // The result is announced through the callback, so the wait is part of the measured time.
        cache.AddModels({TheScene().projGuid}, [&] { done = true; });
        waitUntil([&] { return done; }, 60000);
    };
    // One untimed pass writes the file that the timed passes then read.
    if (withFile) analyse();
    for (auto _ : state) {
        // The timer is paused in both variants, even when there is nothing to remove, so both
        // carry the same pausing cost.
        state.PauseTiming();
        if (!withFile) QFile::remove(file);
        state.ResumeTiming();
        analyse();
    }
    // Leaves no file behind for the next benchmark or repetition.
    QFile::remove(file);
}

void BM_FloorCacheComputed(benchmark::State& state) {
    FloorCacheJob(state, false);
}

void BM_FloorCacheRead(benchmark::State& state) {
    FloorCacheJob(state, true);
}

BENCHMARK(BM_FloorCacheComputed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorCacheRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectorClick)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnginePickByScreen)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectorRectangle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineSelectByRect)->Unit(benchmark::kMillisecond);

}  // namespace
