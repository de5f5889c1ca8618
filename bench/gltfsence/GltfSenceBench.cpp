// Converts a native model file of 1,000,000 triangles in 10,000 components into
// one GLB: reading and converting into material maps, then building the scene
// and writing the file (compressed with the normal or, for argument 1, the fast
// preset). Counters give the seconds of each step per run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "core/tool/formats/builder/CZKTLGltfSence.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/IZKTLZkgWalk.h"
#include "platform/format/CZKFTFileOutStream.h"
#include "platform/zkg/CZKLGBlockSaver.h"

namespace {

using namespace ZKSmartZkg;

// 10,000 components of 100 triangles give the 1,000,000 triangles reported by the counter.
constexpr int kComponents = 10000;
constexpr int kTrianglesPerComponent = 100;
constexpr int kColours = 8;

// The name is fixed, so later runs use the same folder again; create_directories accepts one that
// already exists.
std::filesystem::path benchDir()
{
    const auto path = std::filesystem::temp_directory_path() / "gltf-sence-bench";
    std::filesystem::create_directories(path);
    return path;
}

// Builds one component as a row of separate triangles. Components start 10 units apart and 100
// steps of 0.1 fill that width, so neighbours meet without overlapping.
SZKLGZkgComp component(int index)
{
    SZKLGZkgComp comp;
    comp.floorName = L"F1";
    comp.attr.flags = SZKLGZkgAttr::kColor;
    // Cycles through eight red values, 0 to 210 in steps of 30, which fit in a byte. Component 9
    // gets 30, the same colour as component 1.
    comp.attr.color = SZKLGZkgClr(static_cast<std::uint8_t>(index % kColours * 30), 100, 200, 255);
    SZKLGZkgGeoTrangle set;
    for (int t = 0; t < kTrianglesPerComponent; ++t) {
        const double x = index * 10.0 + t * 0.1;
        set.positions.push_back({x, 0, 0});
        set.positions.push_back({x + 0.1, 0, 0});
        set.positions.push_back({x, 0.1, 1});
        // Triangles share no corners, so triangle t uses positions 3t to 3t + 2.
        for (int c = 0; c < 3; ++c)
            set.indices.push_back(3 * t + c);
    }
    // One normal per position, so it has to wait until all positions are in.
    set.normals.assign(set.positions.size(), {0, 0, 1});
    comp.geos.emplace_back();
    comp.geos.back().geo.trangles.push_back(std::move(set));
    return comp;
}

// Writes the model on the first call and returns the same path afterwards, so both presets convert
// the same file.
const std::filesystem::path& modelFile()
{
    static const std::filesystem::path file = [] {
        const auto path = benchDir() / "model.zkg";
        // Declared before the saver, which is given its address, so the stream is destroyed after
        // the saver.
        ZKSmartFormat::CZKFTFileOutStream out;
        out.Open(path.string());
        CZKLGBlockSaver saver(4);
        SZKLGZkgBlockHeadInfo head;
        head.name = L"bench";
        saver.Init(&out, head, "", 1000);
        for (int c = 0; c < kComponents; ++c)
            saver.AddComp(component(c));
        saver.WriteEnd();
        return path;
    }();
    return file;
}

// Every geometry of the file as material maps, the way the converters collect them.
class CollectWalk : public IZKTLZkgWalk
{
public:
    void OnDealGeo(const SZKLGZkgCompGeo& /*compGeo*/, const SZKLGZkgAttr& attr, const SZKLGZkgGeo& geo,
                   CZKLGBlockReader* reader) override
    {
        // Holds one geometry's result only; matMap and the caches below are members, so they build
        // up over the whole walk.
        ZKSmartPyramid::AttrGeoMap flattened;
        CZKTLGeoTool::HandleGeoExtract(attr, geo, flattened, {});
        CZKTLGeoTool::CvtAttrMapToMatMap(SZKLGZkgAttr(), flattened, matMap, includes, reader, textures, includeCache,
                                         includeGeos, false);
    }

    ZKSmartPyramid::MatMap matMap;
    ZKSmartPyramid::InstanceMap includes;
    ZKSmartPyramid::SZKTLSaveTextureFileCache textures;
    ZKSmartPyramid::SZKTLSaveIncludeCache includeCache;
    ZKSmartPyramid::IncludeGeoMap includeGeos;
};

void BM_NativeModelToGlb(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    // Generates the model here if needed, before the timed loop.
    const std::wstring model = modelFile().wstring();
    const std::wstring output = (benchDir() / "model.glb").wstring();
    ZKSmartLzma::CZKFTEncodeOpt options;
    options.SetFastMod(state.range(0) != 0);
    double convertSeconds = 0;
    double writeSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // A new walk per iteration starts with empty maps and caches, so no work is saved from the
        // previous pass.
        CollectWalk walk;
        CZKTLGeoTool::IterZkg(model, &walk);
        // Ends the first step and starts the second, so no time falls between the two counters.
        // Destroying the walk and the scene comes after the last reading and counts only in the
        // benchmark's own time.
        const auto converted = Clock::now();
        ZKSmartTool::CZKTLGltfSence sence;
        sence.SaveInit(L"bench", output, benchDir().wstring() + L"/", L"");
        sence.SetEncodeOpt(&options);
        sence.AddNodeMesh(L"model", L"", walk.matMap, false);
        if (!sence.SaveToFile())
            state.SkipWithError("the GLB was not written");
        const auto written = Clock::now();
        convertSeconds += std::chrono::duration<double>(converted - start).count();
        writeSeconds += std::chrono::duration<double>(written - converted).count();
    }
    // The sums are divided by the iteration count: 6 s over three iterations shows as 2.
    state.counters["convert_s"] = benchmark::Counter(convertSeconds, benchmark::Counter::kAvgIterations);
    state.counters["write_s"] = benchmark::Counter(writeSeconds, benchmark::Counter::kAvgIterations);
    state.counters["triangles"] = kComponents * kTrianglesPerComponent;
}

BENCHMARK(BM_NativeModelToGlb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
