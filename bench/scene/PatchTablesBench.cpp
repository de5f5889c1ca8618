// Writing per-instance data: 10k, 100k or 1M patch transforms and colours into
// the float images of one patch table by id, the same through the scene
// manager by GUID (both tables), and as the floor the same floats stored by a
// plain loop into arrays of the images' layout. Entries per second.
// Run with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <vector>

#include "core/engine/scene/manager/CZKUNSceneManager.h"
#include "core/engine/scene/patch/CZKUNPatchTable.h"
#include "core/engine/scene/patch/PatchTexels.h"
#include "platform/engine/detail/WorldLoader.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartZkg::SZKLGZkgClr;


// Four parallel arrays: index i holds the data of id i + 1 in each of them.
struct Input {
    std::vector<std::int32_t> ids;
    std::vector<CZKIMTransf> transforms;
    std::vector<SZKLGZkgClr> colors;
    std::vector<ZKSmartFormat::SZKFTGuid> guids;

    explicit Input(std::int32_t entries) {
        for (std::int32_t n = 1; n <= entries; ++n) {
            ids.push_back(n);
            ZKIM::GeometryPrimitiveResource::TSMatrixData data;
            // Column 3 is the translation, which differs from entry to entry: n = 1000 gives x =
            // 1000, y = 1000 % 977 = 23 and z = 0.5.
            data[0][3] = n;
            data[1][3] = n % 977;
            data[2][3] = 0.5;
            CZKIMTransf transf;
            transf.SetCADMatrixData(data);
            transforms.push_back(transf);
            // The colour is the low three bytes of n, so n = 1000 gives r = 232, g = 3, b = 0.
            colors.emplace_back(std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), 255);
            ZKSmartFormat::SZKFTGuid guid;
            guid.SetText(L"instance-" + std::to_wstring(n));
            guids.push_back(guid);
        }
    }
};

const Input& input(std::int64_t entries) {
    // Each size is generated once and reused by the three benchmarks. Map entries do not move on
    // later inserts, so the returned references stay valid.
    static std::map<std::int64_t, Input> made;
    auto found = made.find(entries);
    if (found == made.end()) found = made.emplace(entries, Input(std::int32_t(entries))).first;
    return found->second;
}

void PatchTableById(benchmark::State& state) {
    const Input& in = input(state.range(0));
    ZKSmartUnigine::CZKUNPatchTable table("custom_mesh_base");
    const auto write = [&] {
        table.SetTransforms(in.ids, in.transforms);
        table.SetColors(in.ids, in.colors);
        table.Upload();
    };
    // The first write is untimed, so one-time work is left out of the loop.
    write();
    for (auto _ : state) write();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PatchTableById)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void SceneManagerByGuid(benchmark::State& state) {
    const Input& in = input(state.range(0));
    ZKSmartUnigine::CZKUNSceneManager scene(nullptr);
    scene.InitScene();
    std::vector<std::int32_t> ids;
    // The GUIDs are registered before the first write and outside the timing. The returned ids are
    // not used again, as the writes below go by GUID.
    scene.AddPatchIds(in.guids, ids);
    const auto write = [&] {
        scene.SetPatchTransforms(in.guids, in.transforms);
        scene.SetPatchColors(in.guids, in.colors);
        // Part of the timed write, as Upload is in PatchTableById.
        scene.Update();
    };
    write();
    for (auto _ : state) write();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    scene.ResetScene();
    // The world's nodes go before the engine's statics.
    Unigine::detail::WorldLoader::unload();
}
BENCHMARK(SceneManagerByGuid)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same texels written straight into float arrays: three rows and a colour per id.
void PlainFloatArrays(benchmark::State& state) {
    const Input& in = input(state.range(0));
    // Counts floats, four for each texel. The arrays are indexed by id, so the largest id must
    // stay below kPatchTableSize squared.
    const std::size_t texels = std::size_t(ZKSmartUnigine::kPatchTableSize) * ZKSmartUnigine::kPatchTableSize * 4;
    std::vector<float> rows[3] = {std::vector<float>(texels), std::vector<float>(texels), std::vector<float>(texels)};
    std::vector<float> colors(texels);
    const auto write = [&] {
        for (std::size_t i = 0; i < in.ids.size(); ++i) {
            // Id 1000 starts at float 4000. Texel 0 stays untouched because the ids begin at 1.
            const std::size_t at = std::size_t(in.ids[i]) * 4;
            const ZKIM::GeometryPrimitiveResource::TSMatrixData data = in.transforms[i].GetCADMatrixData();
            // Matrix row r goes to array r, so the translation lands in the fourth float of each
            // texel, at 4003 for id 1000.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) rows[r][at + std::size_t(c)] = float(data[r][c]);
            const SZKLGZkgClr& color = in.colors[i];
            // Bytes become floats from 0 to 1; 232 is stored as about 0.91.
            colors[at] = color.r / 255.0f;
            colors[at + 1] = color.g / 255.0f;
            colors[at + 2] = color.b / 255.0f;
            colors[at + 3] = color.a / 255.0f;
        }
        // Exposing the pointers keeps the compiler from dropping stores that nothing here reads
        // back.
        benchmark::DoNotOptimize(colors.data());
        benchmark::DoNotOptimize(rows[0].data());
    };
    write();
    for (auto _ : state) write();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PlainFloatArrays)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
