// Selecting and highlighting among 10,000 box scene objects (a 100 x 100 grid
// seen from above) in a 1280 x 720 view on llvmpipe: a click that picks and
// highlights one object against the pick alone (PickByScreen), and a rectangle
// that selects and highlights the objects inside against the rectangle query
// alone (SelectByRect), each on the same view and pixels; BM_HighlightOnly
// selects and clears the rectangle's objects without a pick.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <set>
#include <string>

#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/wrap/mesh/CZKUNMesh.h"
#include "platform/engine/Mesh.h"
#include "testing/TempDir.h"
#include "BenchEngine.h"

namespace {

using namespace ZKSmartUnigine;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using GuidSet = std::set<ZKSmartFormat::SZKFTGuid>;

constexpr int kWidth = 1280, kHeight = 720, kSide = 100;
// About a tenth of the grid around the centre of the view.
constexpr int kRectX0 = kWidth / 2 - 110, kRectY0 = kHeight / 2 - 110, kRectX1 = kWidth / 2 + 110,
              kRectY1 = kHeight / 2 + 110;

// Owns the engine context and the temporary directory it runs on; the scene pointer is borrowed
// from the context. When error is not empty the scene may be null, so each benchmark checks error
// first.
struct GridScene {
    TempDir data{"zk-scene-select-bench"};
    std::unique_ptr<IZKUNContext> context;
    IZKUNSceneManager* scene = nullptr;
    std::string error;

    GridScene() {
        context = StartBenchEngine(data.path().string(), kWidth, kHeight);
        if (!context) {
            error = "the engine did not start";
            return;
        }
        scene = context->GetSceneManager();
        const ZKSmartFormat::SZKFTGuid material = NewBenchGuid();
        scene->GetOrCreateMaterial(material, L"mesh_base");
        // Walks the grid row by row: i = 205 gives column 5, row 2.
        for (int i = 0; i < kSide * kSide; ++i) AddBox(i % kSide, i / kSide, material);
        IZKUNEngineMgr* engine = context->GetEngineMgr();
        // The camera stands at (50, 50, 90) and looks straight down, so the middle of the view
        // falls on the box at column 50, row 50, the one the click benchmarks aim at.
        engine->SetCameraPosition(CZKIMPosition(kSide / 2.0, kSide / 2.0, kSide * 0.9));
        engine->SetCameraDirection(CZKIMVector(0, 0, -1), CZKIMVector(0, 1, 0));
        BenchFrame();
    }

    void AddBox(int column, int row, const ZKSmartFormat::SZKFTGuid& material) {
        const Unigine::Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
        // A cylinder with four sides serves as the box. Its radius of 0.35 against a grid step of
        // 1 leaves gaps between neighbours.
        mesh->addCylinderSurface("box", 0.35f, 0.7f, 1, 4);
        mesh->createBounds();
        SZKUNMeshInfo info{CZKUNMesh(mesh), {SZKUNSurfaceInfo{material}}};
        const ZKSmartFormat::SZKFTGuid guid = NewBenchGuid();
        IZKUNSceneObject* object = scene->GetSceneObject(guid, true);
        object->AddStaticMesh(info);
        ZKIM::GeometryPrimitiveResource::CZKIMTransf at;
        // The matrix is written row by row with the shift at the end of each row, so column 5, row
        // 2 moves the box by (5, 2, 0).
        at.SetCADMatrixData(
            std::array<double, 16>{1, 0, 0, double(column), 0, 1, 0, double(row), 0, 0, 1, 0, 0, 0, 0, 1}.data());
        object->SetTransform(at);
        object->SetGuidSet({guid});
    }
};

// Built by the first benchmark that asks, before its timed loop, and shared by the others. It is
// never deleted, so the engine lives until the process ends; each benchmark must therefore leave
// the selection empty for the next.
GridScene& Scene() {
    static GridScene* made = new GridScene;
    return *made;
}

void BM_ClickSelect(benchmark::State& state) {
    GridScene& s = Scene();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    std::size_t selected = 0;
    for (auto _ : state) {
        // Clearing is part of the measured time: without it, later rounds would select an object
        // that is already selected.
        s.scene->ClearSelection();
        s.scene->Select({s.scene->PickByScreen(kWidth / 2, kHeight / 2)});
        selected += s.scene->GetSelection().size();
    }
    if (selected == 0) state.SkipWithError("the click selected nothing");
    s.scene->ClearSelection();
}
// Wall time is reported because llvmpipe rasterises on worker threads, whose work the main
// thread's CPU time would leave out.
BENCHMARK(BM_ClickSelect)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PickByScreen(benchmark::State& state) {
    GridScene& s = Scene();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    std::size_t found = 0;
    // Adding up the text lengths uses each result and leaves 0 only if every pick came back with
    // an empty text.
    for (auto _ : state) found += s.scene->PickByScreen(kWidth / 2, kHeight / 2).GetText().size();
    if (found == 0) state.SkipWithError("the pick found nothing");
}
BENCHMARK(BM_PickByScreen)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RectSelect(benchmark::State& state) {
    GridScene& s = Scene();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    for (auto _ : state) {
        s.scene->ClearSelection();
        s.scene->Select(s.scene->SelectByRect(kRectX0, kRectY0, kRectX1, kRectY1));
    }
    // The loop clears at the start of a round, not at the end, so the last round's selection is
    // still there to be counted.
    state.counters["selected"] = double(s.scene->GetSelection().size());
    s.scene->ClearSelection();
}
BENCHMARK(BM_RectSelect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectByRect(benchmark::State& state) {
    GridScene& s = Scene();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    std::size_t found = 0;
    // Assigned, not summed, so the counter shows the objects of one query over the 220 x 220 pixel
    // rectangle.
    for (auto _ : state) found = s.scene->SelectByRect(kRectX0, kRectY0, kRectX1, kRectY1).size();
    state.counters["found"] = double(found);
}
BENCHMARK(BM_SelectByRect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HighlightOnly(benchmark::State& state) {
    GridScene& s = Scene();
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    // The query runs once outside the timed loop, which leaves only selecting and clearing to be
    // measured. Both stay in the loop so that each round starts with nothing selected.
    const GuidSet guids = s.scene->SelectByRect(kRectX0, kRectY0, kRectX1, kRectY1);
    for (auto _ : state) {
        s.scene->Select(guids);
        s.scene->ClearSelection();
    }
    state.counters["objects"] = double(guids.size());
}
BENCHMARK(BM_HighlightOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
