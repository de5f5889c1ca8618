// The console converter as its callers run it, from start to exit: the terrain
// mode on the terrain benchmarks' 4096 x 4096 DEM against GDAL reading and
// warping the same tile windows, and the outline mode on the outline
// benchmarks' model (a native model file of one building placed 100 times,
// 202,800 triangles) against the outline converter alone on the same meshes;
// the outline mode also on the sample city block that scripts/run --console converts
// (5,584 triangles) and on a block of 144 buildings with floor slabs (29,388).
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/outline/BuildingGrid.h"
#include "bench/outline/CityBlock.h"
#include "bench/terrain/DemBench.h"
#include "core/tool/geometry/ZkgFileWrite.h"
#include "testing/ExternalProgram.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

// Native model files hold millimetres.
constexpr double kMillimetres = 1000.0;
// The triangles of console_samples' city block, as `console_samples --triangles` counts them.
constexpr double kSampleCityBlockTriangles = 5584;

// Puts the program's path before the flags and takes a return of 0 as success. The log receives
// the text that callers show when a run fails.
bool runConsole(const std::vector<std::string>& flags, const fs::path& log)
{
    std::vector<std::string> command{ZK_CONSOLE_PROGRAM};
    command.insert(command.end(), flags.begin(), flags.end());
    return runProgram(command, log) == 0;
}

// Searches subfolders as well. The extension must include its dot, as path::extension() returns
// it.
std::int64_t filesNamed(const fs::path& folder, const std::string& extension)
{
    std::int64_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        count += entry.path().extension() == extension ? 1 : 0;
    return count;
}

void BM_TerrainModeWholeProgram(benchmark::State& state)
{
    const std::string dem = terrainbench::dem().Path().string();
    std::int64_t tiles = 0;
    for (auto _ : state) {
        // A new folder for each pass keeps the tiles of an earlier run out of the count. The log
        // sits beside the tiles folder, not in it.
        TempDir out("console-terrain-bench");
        if (!runConsole({"--terrain_cvt", "--terrain_input=" + dem, "--terrain_output_dir=" + out.file("tiles")},
                        out.path() / "console.log")) {
            // The log is read before the return destroys its folder. SkipWithError does not leave
            // the loop by itself, so the return is needed.
            state.SkipWithError(fileText(out.path() / "console.log").c_str());
            return;
        }
        // Walking the output tree is the benchmark's own work, so the clock stops for it.
        state.PauseTiming();
        tiles += filesNamed(out.path() / "tiles", ".terrain");
        state.ResumeTiming();
    }
    // The first counter is tiles per pass; the second hands over the total, which the library
    // divides by the measured time.
    state.counters["tiles"] = benchmark::Counter(double(tiles) / state.iterations());
    state.counters["tiles/s"] = benchmark::Counter(double(tiles), benchmark::Counter::kIsRate);
}

void BM_GdalReadAndWarpOnly(benchmark::State& state)
{
    std::int64_t tiles = 0;
    for (auto _ : state)
        tiles += terrainbench::WarpEveryTileWindow();
    state.counters["tiles"] = benchmark::Counter(double(tiles) / state.iterations());
    state.counters["tiles/s"] = benchmark::Counter(double(tiles), benchmark::Counter::kIsRate);
}

// The outline model as a native model file: the unit building (1 m, in
// millimetres) stored once and placed by the model's placements.
class OutlineInput
{
public:
    OutlineInput()
    {
        using namespace outlinebench;
        ZKSmartZkg::SZKLGZkgGeo building;
        building.trangles.push_back(model().building);
        // Scales the copy just pushed, so the shared model stays in metres for the converter
        // benchmark: an edge of 1 becomes 1000.
        building.trangles.back().Transform(ZKIM::GeometryPrimitiveResource::scale_transf(kMillimetres));
        ZKSmartZkg::SZKLGZkgGeo placed;
        for (const auto& placement : model().meshes.at(0).instances) {
            ZKIM::GeometryPrimitiveResource::TSMatrixData matrix = placement.GetCADMatrixData();
            // Only the translation column is scaled. The vertices are already in millimetres, so
            // scaling the 3 x 3 part too would enlarge the building twice. A shift of 20 m becomes
            // 20,000 while the rotation stays as it is.
            for (int row = 0; row < 3; ++row)
                matrix[row][3] *= kMillimetres;
            CZKIMTransf inMillimetres;
            inMillimetres.SetCADMatrixData(matrix);
            // The include refers to the building by name, so this text must match the key given to
            // WriteZkgFile below.
            placed.includes.push_back({L"building", inMillimetres});
        }
        ZKSmartZkg::SZKLGZkgComp comp;
        comp.name = L"buildings";
        comp.geos.push_back({});
        comp.geos.back().geo = std::move(placed);
        const auto written = ZKSmartTool::WriteZkgFile(Path(), ZKSmartZkg::SZKLGZkgBlockHeadInfo(),
                                                       {{L"building", building}}, {comp});
        // The failure is kept as text instead of thrown; the benchmark checks Reason() before it
        // runs the program.
        if (!written)
            reason_ = written.reason();
    }

    // The file lies in dir_, so the path is good only as long as this object lives.
    std::string Path() const { return dir_.file("buildings.zkg"); }
    const std::string& Reason() const { return reason_; }

private:
    TempDir dir_{"console-outline-bench"};
    std::string reason_;
};

void BM_OutlineModeWholeProgram(benchmark::State& state)
{
    // Static, so the file is written once, before the timed loop, and stays until the program
    // ends.
    static const OutlineInput input;
    if (!input.Reason().empty()) {
        state.SkipWithError(input.Reason().c_str());
        return;
    }
    for (auto _ : state) {
        TempDir out("console-outline-bench-out");
        if (!runConsole({"--outline_mod", "--outline_mod_input=" + input.Path(),
                         "--outline_mod_output=" + out.file("outline.zkg")},
                        out.path() / "console.log")) {
            state.SkipWithError(fileText(out.path() / "console.log").c_str());
            return;
        }
    }
    // Counts the placed triangles, not the stored ones: 100 placements of a 2,028-triangle
    // building make 202,800.
    const double triangles = double(outlinebench::model().TriangleCount());
    state.counters["triangles"] = triangles;
    state.counters["triangles/s"] = benchmark::Counter(triangles * state.iterations(), benchmark::Counter::kIsRate);
}

// The outline mode on the file `file` gives, which sets `reason` when it cannot be made.
void runOutlineMode(benchmark::State& state, const std::string& (*file)(std::string& reason), double triangles)
{
    std::string reason;
    // Held by reference, so a provider must return a string that outlives the call; both providers
    // below return function-local statics.
    const std::string& input = file(reason);
    if (!reason.empty()) {
        state.SkipWithError(reason.c_str());
        return;
    }
    for (auto _ : state) {
        TempDir out("console-outline-bench-out");
        if (!runConsole({"--outline_mod", "--outline_mod_input=" + input,
                         "--outline_mod_output=" + out.file("outline.zkg")},
                        out.path() / "console.log")) {
            state.SkipWithError(fileText(out.path() / "console.log").c_str());
            return;
        }
    }
    // The count is passed in by the caller and serves the report alone; it has no effect on the
    // run.
    state.counters["triangles"] = triangles;
}

// Both city block inputs share this folder, under different file names. It is made on first use
// and kept until the program ends.
const TempDir& sampleFolder()
{
    static const TempDir folder("console-outline-bench-samples");
    return folder;
}

const std::string& sampleCityBlock(std::string& reason)
{
    static const std::string path = sampleFolder().file("city_block.zkg");
    // The samples program runs on the first call only; later calls reuse its result. The folder
    // must exist first, as it is both the program's argument and the place of its log.
    static const bool written =
        runProgram({ZK_CONSOLE_SAMPLES, sampleFolder().path().string()}, sampleFolder().path() / "samples.log") == 0;
    // On success reason is left untouched, so the caller must pass it in empty.
    if (!written)
        reason = fileText(sampleFolder().path() / "samples.log");
    return path;
}

const std::string& cityBlock(std::string& reason)
{
    static const std::string path = sampleFolder().file("block144.zkg");
    // Written once, with the outcome kept, so each call reports the same failure text. An empty
    // text lets runOutlineMode go on.
    static const std::string failure = outlinebench::writeCityBlock(path);
    reason = failure;
    return path;
}

void BM_OutlineModeSampleCityBlock(benchmark::State& state)
{
    runOutlineMode(state, sampleCityBlock, kSampleCityBlockTriangles);
}

void BM_OutlineModeCityBlock144(benchmark::State& state)
{
    runOutlineMode(state, cityBlock, double(outlinebench::kCityBlockTriangles));
}

void BM_OutlineConverterOnly(benchmark::State& state)
{
    // Copied before the loop, so the copy is not timed. The meshes are passed from memory, which
    // leaves program start and file reading out of this figure.
    std::map<unsigned, ZKSmartTool::SZKTLGeoTrangle> meshes = outlinebench::model().meshes;
    for (auto _ : state) {
        // The output map and the converter are new for each pass, so no results carry over; making
        // and freeing them is timed.
        std::map<unsigned, ZKSmartZkg::SZKLGZkgGeoTrangle> out;
        ZKSmartTool::CZKTLOutlineCvt converter;
        if (!converter.DealCvt(meshes, out, outlinebench::model().box, false)) {
            state.SkipWithError("conversion failed");
            return;
        }
    }
    const double triangles = double(outlinebench::model().TriangleCount());
    state.counters["triangles"] = triangles;
    state.counters["triangles/s"] = benchmark::Counter(triangles * state.iterations(), benchmark::Counter::kIsRate);
}

// One iteration each, instead of the library repeating a long run to fill its minimum time. Real
// time is needed because the work happens in a child process, whose processor time the benchmark's
// own CPU clock would miss. The in-process benchmarks use the same settings so that their rates
// can be compared.
BENCHMARK(BM_TerrainModeWholeProgram)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_GdalReadAndWarpOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_OutlineModeWholeProgram)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_OutlineConverterOnly)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_OutlineModeSampleCityBlock)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_OutlineModeCityBlock144)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
