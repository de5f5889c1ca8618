// Pushing 100,000 components' transforms and colours into the engine: each
// component moved and coloured through its batched object's assembly (the
// editing path, one frame uploads it), against the same values written by id
// straight into the patch table of "custom_mesh_base", and the same floats
// stored by a plain loop into arrays of the tables' layout. Components per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/db/model/CZKDBComp.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/scene/patch/CZKUNPatchTable.h"
#include "core/engine/scene/patch/PatchTexels.h"
#include "testing/TempDir.h"
#include "testing/db/TestMod.h"
#include "testing/engine/context/HeadlessContext.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartZkg::SZKLGZkgClr;

constexpr int kComps = 100000;

// Input shared by the three benchmarks. The element at index i belongs to id i + 1, as n starts at
// 1.
struct Values
{
    std::vector<CZKIMTransf> transforms;
    std::vector<SZKLGZkgClr> colors;

    Values()
    {
        for (int n = 1; n <= kComps; ++n) {
            ZKIM::GeometryPrimitiveResource::TSMatrixData data;
            // The position goes into the last column of the first three rows: n = 1000 gives 1000,
            // 23 and 0.5.
            data[0][3] = n;
            data[1][3] = n % 977;
            data[2][3] = 0.5;
            CZKIMTransf transf;
            transf.SetCADMatrixData(data);
            transforms.push_back(transf);
            // The low three bytes of n become red, green and blue, so each component has its own
            // colour: n = 100000 gives 160, 134, 1.
            colors.emplace_back(std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), 255);
        }
    }
};

// Built on the first call. The benchmarks call it before their loops, which keeps the construction
// out of the timing.
const Values& values()
{
    static const Values instance;
    return instance;
}

// One engine, a project and one object drawing every component as a patch.
struct Runtime
{
    // The folders are declared first and so are destroyed last, after the engine and the manager
    // that use them.
    TempDir data{"zkdb-push-bench"};
    TempDir root{"zkdb-push-root"};
    std::unique_ptr<HeadlessContext> engine;
    std::unique_ptr<ZKSmartDB::CZKDBProjMgr> mgr;
    std::vector<ZKSmartDB::IZKDBComp*> comps;

    Runtime()
    {
        data.write("Data/readme.txt", "engine data");
        engine = std::make_unique<HeadlessContext>(data.file("Data") + "/");
        mgr = std::make_unique<ZKSmartDB::CZKDBProjMgr>();
        mgr->SetUpdateOnOpen(false);
        mgr->SetContext(engine->Get());
        ZKSmartFormat::SZKFTGuid guid;
        guid.SetText(L"0a1b2c3d-0000-4000-8000-00000000bb01");
        ZKSmartDB::IZKDBProj* proj = mgr->CreateProj(guid, L"push", L"CIM", {}, root.wide());
        auto* mod = new ZKSmartDB::testing::TestMod;
        mgr->AddMod(proj, mod);
        std::vector<ZKSmartFormat::SZKFTGuid> guids;
        for (int i = 0; i < kComps; ++i) {
            comps.push_back(mgr->CreateComp(proj));
            mod->AddComp(comps.back());
            guids.push_back(comps.back()->GetGuid());
        }
        std::vector<std::int32_t> ids;
        engine->Get()->GetSceneManager()->AddPatchIds(guids, ids);
    }
    ~Runtime()
    {
        // The manager was given the engine's context, so it has to go before the engine.
        mgr.reset();
        engine.reset();
    }
};

void ComponentsThroughAssemblies(benchmark::State& state)
{
    // Static because the library may call this function several times while it looks for a
    // suitable iteration count; the engine and the 100,000 components are set up only once.
    static Runtime runtime;
    const Values& in = values();
    for (auto _ : state) {
        for (int i = 0; i < kComps; ++i) {
            runtime.comps[std::size_t(i)]->SetTransf(in.transforms[std::size_t(i)]);
            runtime.comps[std::size_t(i)]->SetColor(in.colors[std::size_t(i)]);
        }
        // One frame after all the changes, so a pass pays for a single frame however many
        // components were touched.
        runtime.engine->Frame();
    }
    state.SetItemsProcessed(state.iterations() * kComps);
}
BENCHMARK(ComponentsThroughAssemblies)->Unit(benchmark::kMillisecond);

void PatchTableById(benchmark::State& state)
{
    const Values& in = values();
    // Ids start at 1 while the value arrays start at 0: ids[0] is 1 and goes with transforms[0].
    std::vector<std::int32_t> ids;
    for (int n = 1; n <= kComps; ++n)
        ids.push_back(n);
    ZKSmartUnigine::CZKUNPatchTable table("custom_mesh_base");
    for (auto _ : state) {
        table.SetTransforms(ids, in.transforms);
        table.SetColors(ids, in.colors);
        // Both setters run before the one upload, matching the single frame per pass in the case
        // above.
        table.Upload();
    }
    state.SetItemsProcessed(state.iterations() * kComps);
}
BENCHMARK(PatchTableById)->Unit(benchmark::kMillisecond);

// The floor: three rows and a colour per id stored straight into float arrays.
void PlainFloatArrays(benchmark::State& state)
{
    const Values& in = values();
    // This is a number of floats, four for each id. The highest id, 100000, uses floats 400000 to
    // 400003, so the square of kPatchTableSize must be greater than kComps.
    const std::size_t texels = std::size_t(ZKSmartUnigine::kPatchTableSize) * ZKSmartUnigine::kPatchTableSize * 4;
    std::vector<float> rows[3] = {std::vector<float>(texels), std::vector<float>(texels), std::vector<float>(texels)};
    std::vector<float> colors(texels);
    for (auto _ : state) {
        for (std::size_t i = 0; i < in.transforms.size(); ++i) {
            // Index 0 is id 1 and starts at float 4; the first four floats, the place of id 0,
            // stay zero.
            const std::size_t at = (i + 1) * 4;
            // Fetched once per component. Only its first three rows are stored, each into its own
            // array at the same offset.
            const ZKIM::GeometryPrimitiveResource::TSMatrixData data = in.transforms[i].GetCADMatrixData();
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    rows[r][at + std::size_t(c)] = float(data[r][c]);
            const SZKLGZkgClr& color = in.colors[i];
            // Maps the byte range 0 to 255 onto 0 to 1, so the alpha of 255 becomes 1.0.
            colors[at] = color.r / 255.0f;
            colors[at + 1] = color.g / 255.0f;
            colors[at + 2] = color.b / 255.0f;
            colors[at + 3] = color.a / 255.0f;
        }
        benchmark::DoNotOptimize(colors.data());
        benchmark::DoNotOptimize(rows[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kComps);
}
BENCHMARK(PlainFloatArrays)->Unit(benchmark::kMillisecond);

}  // namespace
