// Tile selection per camera update over a tileset of 109,226 tiles (a root
// over five quadtrees of eight levels): the 3D Tiles provider's camera pass
// once every selected tile is shown (the real update manager on a headless
// engine built them), against a bare recursive traversal of the same tiles
// with the same screen-space error test, which refines without any state.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/project/CZKDBUpdateMgr.h"
#include "core/db/project/EngineCamera.h"
#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/TilesetSelect.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/tool/util/CZKTLJson.h"
#include "testing/TempDir.h"
#include "testing/db/SettleUpdates.h"
#include "testing/db/TestValues.h"
#include "testing/engine/context/HeadlessContext.h"
#include "tools/sample_data/TiledCity.h"

namespace {

using namespace ZKSmartDB;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartTool::CZKTLCesiumTile;
using ZKSmartTool::CZKTLCesiumTileset;

// With size halving at each of the eight levels, tiles run from 8192 at level 0 down to 64 at
// level 7. One tree holds (4^8 - 1) / 3 = 21845 tiles, so five trees and the root make 109226. A
// change to any of these constants changes the "tiles" counter and the camera spot that fits it.
constexpr int kTrees = 5;
constexpr int kLevels = 8;
constexpr double kTreeSize = 8192.0;

// A quadtree below the square; every tile shows the one shared content file.
CZKTLCesiumTile quadtree(double x, double y, double size, int level)
{
    CZKTLCesiumTile tile;
    tile.SetBox(CZKIMBoundingBox(CZKIMPosition(x, y, 0), CZKIMPosition(x + size, y + size, 20)));
    // The error halves with the size, 512 at level 0 down to 8 at level 6, and is 0 at level 7,
    // where there is nothing finer to refine to.
    tile.SetGeometricError(level + 1 < kLevels ? size / 16 : 0.0);
    tile.EnableReplaceRefine(true);
    tile.SetContentUri(L"root.b3dm");
    // The recursion ends at level 7. Below that, q % 2 picks the x half and q / 2 the y half by
    // integer division, so q = 3 starts at (x + size / 2, y + size / 2).
    if (level + 1 < kLevels)
        for (int q = 0; q < 4; ++q)
            tile.AddSubTile(quadtree(x + (q % 2) * size / 2, y + (q / 2) * size / 2, size / 2, level + 1));
    return tile;
}

int countTiles(const CZKTLCesiumTile& tile)
{
    int count = 1;
    for (const CZKTLCesiumTile* child : tile.GetSubTileAry())
        count += countTiles(*child);
    return count;
}

// Refines where the error test asks, counting the tiles fine enough.
void bareSelect(const ZKSmartPyramid::SZKTLCamera& camera, double viewHeight, const CZKTLCesiumTile& tile, int& fine)
{
    // A tile that passes the test hides its whole subtree from the walk. No frustum is passed in,
    // so tiles outside the view are visited too, and a leaf that fails the test adds nothing to
    // the count.
    if (CheckGeoError(camera, viewHeight, tile.GetBox(), tile)) {
        ++fine;
        return;
    }
    for (const CZKTLCesiumTile* child : tile.GetSubTileAry())
        bareSelect(camera, viewHeight, *child, fine);
}

struct Runtime
{
    TempDir data{"zkdb-select-bench"};
    TempDir root{"zkdb-select-root"};
    std::unique_ptr<HeadlessContext> engine;
    std::unique_ptr<ZKSmartDB::CZKDBProjMgr> mgr;
    // Handed to the manager by AddMod and not deleted here. It stays null when the setup stops
    // before creating it, which the destructor checks.
    CZKDBMod3DTileProvider* provider = nullptr;
    CZKTLCesiumTileset tileset;
    ZKSmartPyramid::SZKTLCamera camera;
    double viewWidth = 0.0;
    double viewHeight = 0.0;
    // Empty after a good setup. The constructor records a failure here instead of throwing, so
    // both benchmarks can skip with the message.
    std::string error;

    Runtime()
    {
        data.write("Data/readme.txt", "engine data of the selection benchmark");
        engine = std::make_unique<HeadlessContext>(data.file("Data") + "/");
        mgr = std::make_unique<ZKSmartDB::CZKDBProjMgr>();
        mgr->SetUpdateOnOpen(false);
        mgr->SetContext(engine->Get());
        // The tileset lies in the project folder, so nothing is fetched.
        auto* proj = static_cast<ZKSmartDB::CZKDBProj*>(mgr->CreateProj(
            ZKSmartDB::testing::TestGuid(9200), L"select", L"CIM", CZKIMPosition(0, 0, 0), root.wide()));
        if (!proj) {
            error = "cannot make the project";
            return;
        }
        const std::wstring folder = L"/" + proj->GetFolderName() + L"/tileset/big/";

        // The shared content: the root tile of a small generated city.
        ZKSmartDB::testing::STiledCity city;
        city.columns = city.rows = 10;
        city.earthCentred = false;
        // The same place on disk as the provider path in folder. The content goes beside
        // tileset.json because the tiles name it by the relative URI root.b3dm.
        const std::filesystem::path abs = root.path() / proj->GetFolderName() / "tileset" / "big";
        if (!city.Write(abs, error))
            return;
        CZKTLCesiumTile& top = tileset.GetRootTile();
        top.SetBox(CZKIMBoundingBox(CZKIMPosition(0, 0, 0), CZKIMPosition(kTreeSize * kTrees, kTreeSize, 20)));
        top.SetGeometricError(kTreeSize);
        top.EnableReplaceRefine(true);
        // The trees stand side by side along x, starting at 0, 8192 and so on to 32768, and fill
        // the root's 40960 x 8192 box exactly.
        for (int t = 0; t < kTrees; ++t)
            top.AddSubTile(quadtree(t * kTreeSize, 0, kTreeSize, 0));
        if (!tileset.SaveFile((abs / "tileset.json").wstring())) {
            error = "cannot write the tileset";
            return;
        }

        provider = new CZKDBMod3DTileProvider(proj);
        ZKSmartTool::CZKTLJson properties;
        ZKSmartTool::CZKTLJson::Parse(LR"({"flatten3DTiles": true})", properties);
        provider->LoadForwardInfo(properties, properties);
        // The benchmark starts no server behind this URL; the tileset has to be on disk before
        // this call.
        if (!provider->Set3DTileUrl(folder, L"http://127.0.0.1:1/gis/files/big")) {
            error = "the provider cannot read the tileset";
            return;
        }
        ZKSmartUnigine::IZKUNEngineMgr* view = engine->Get()->GetEngineMgr();
        view->SetCameraProjection(60.0f, 1.0f, 100000.0f);
        // This is (20480, 4096), the centre of the third of the five trees, at a height of 1500,
        // looking down with a slight tilt towards +x.
        view->SetCameraPosition(CZKIMPosition(kTreeSize * 2.5, kTreeSize / 2, 1500));
        view->SetCameraDirection(CZKIMVector(0.3, 0, -1), CZKIMVector(0, 1, 0));
        mgr->AddMod(proj, provider);
        update()->QueueRebuild(provider->GetAss());
        settle();
        // From here on the benchmark makes the camera passes.
        update()->RemoveProviderAss(provider->GetAss());
        takeCamera();
    }

    ZKSmartDB::CZKDBUpdateMgr* update() const { return static_cast<ZKSmartDB::CZKDBUpdateMgr*>(mgr->GetUpdateMgr()); }

    // Frames until every selected tile is shown and nothing changes any more.
    void settle()
    {
        // The lambda compares the object count with that of its previous call, and the last count
        // it saw becomes shown.
        std::size_t last = 0;
        const auto unchanged = [&] {
            std::vector<ZKSmartUnigine::IZKUNSceneObject*> objects;
            engine->Get()->GetSceneManager()->GetSceneObjects(objects);
            const bool same = objects.size() == last;
            last = objects.size();
            return same;
        };
        ZKSmartDB::testing::SSettleLeft left;
        // A timeout only sets error; the constructor still finishes, and the benchmarks then skip.
        if (!ZKSmartDB::testing::SettleUpdates(*update(), [this] { engine->Frame(); }, unchanged,
                                               std::chrono::minutes(2), left))
            error = "the view did not settle: " + left.Text();
        shown = last;
    }

    // The camera as the update manager hands it to the providers.
    void takeCamera()
    {
        ZKSmartUnigine::IZKUNEngineMgr* view = engine->Get()->GetEngineMgr();
        camera = ReadEngineCamera(*view);
        view->GetViewSize(viewWidth, viewHeight);
    }

    ~Runtime()
    {
        // The provider has to leave the scene and its deletions finish while the manager still
        // exists. One more frame follows after the manager is gone, with the engine still alive,
        // since members are destroyed only after this body.
        if (provider) {
            provider->OnRemoveInScene();
            update()->WaitAllDeleted();
        }
        mgr.reset();
        if (engine)
            engine->Frame();
    }

    // Although declared last, it gets its 0 before the constructor body runs, so the value
    // settle() stores is kept.
    std::size_t shown = 0;
};

Runtime& runtime()
{
    // Built on the first call and shared by both benchmarks, which therefore see the same camera
    // and tiles. Both call it before their loops, so the setup is not timed.
    static Runtime instance;
    return instance;
}

void ProviderCameraPass(benchmark::State& state)
{
    Runtime& rt = runtime();
    if (!rt.error.empty()) {
        state.SkipWithError(rt.error.c_str());
        return;
    }
    const ZKSmartTool::SZKTLFrustum frustum = ZKSmartTool::SZKTLFrustum::FromCamera(rt.camera);
    // One untimed pass with the loop's own arguments, so that changes made only by a first call
    // are not measured.
    rt.provider->OnCamera(rt.camera, frustum, rt.viewWidth, rt.viewHeight);
    for (auto _ : state)
        rt.provider->OnCamera(rt.camera, frustum, rt.viewWidth, rt.viewHeight);
    state.counters["tiles"] = countTiles(rt.tileset.GetRootTile());
    state.counters["shown"] = double(rt.shown);
}
BENCHMARK(ProviderCameraPass)->Unit(benchmark::kMicrosecond);

void BareTraversal(benchmark::State& state)
{
    Runtime& rt = runtime();
    if (!rt.error.empty()) {
        state.SkipWithError(rt.error.c_str());
        return;
    }
    int fine = 0;
    // Untimed first walk, matching the extra pass of ProviderCameraPass.
    bareSelect(rt.camera, rt.viewHeight, rt.tileset.GetRootTile(), fine);
    for (auto _ : state) {
        // Reset for each walk, so the counter reports one traversal and not the sum of them.
        fine = 0;
        bareSelect(rt.camera, rt.viewHeight, rt.tileset.GetRootTile(), fine);
        benchmark::DoNotOptimize(fine);
    }
    state.counters["fine"] = fine;
}
BENCHMARK(BareTraversal)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main for the program this is linked into, which runs the benchmarks registered in its
// other sources as well; a second main would fail to link.
BENCHMARK_MAIN();
