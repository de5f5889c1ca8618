// Writes and reads back a native model file of 1,000,000 triangles in 10,000
// components, beside the same arrays written and read raw with one fwrite or
// fread each (the disk and page-cache limit of the machine). Both readers keep
// the arrays of every component as the real program would. The input files are
// written once and removed when the program ends, so repetitions can run.
// Counters give MB/s of triangle data. Last, appending the components'
// triangles into one set, against plain vector appends.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "platform/format/CZKFTFileInStream.h"
#include "platform/format/CZKFTFileOutStream.h"
#include "platform/zkg/CZKLGBlockReader.h"
#include "platform/zkg/CZKLGBlockSaver.h"

namespace {

using namespace ZKSmartZkg;

constexpr int kComponents = 10000;
constexpr int kTrianglesPerComponent = 100;

// The folder of the benchmark files, removed with everything in it at exit.
class BenchDir
{
public:
    // The process id in the name keeps benchmark programs running at the same time out of each
    // other's files.
    BenchDir()
        : path_(std::filesystem::temp_directory_path() / ("zkg-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_);
    }
    ~BenchDir() { std::filesystem::remove_all(path_); }
    std::string file(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

const BenchDir& benchDir()
{
    static const BenchDir dir;
    return dir;
}

// Triangles of one component: a strip of unshared triangles with normals.
SZKLGZkgGeoTrangle componentTriangles(int comp)
{
    SZKLGZkgGeoTrangle set;
    set.positions.reserve(kTrianglesPerComponent * 3);
    for (int t = 0; t < kTrianglesPerComponent; ++t) {
        // Components start 10 apart and hold 100 triangles at steps of 0.1, so each ends where the
        // next begins: triangle 2 of component 3 starts at x = 30.2.
        const double x = comp * 10.0 + t * 0.1;
        set.positions.push_back({x, 0, 0});
        set.positions.push_back({x + 0.1, 0, 0});
        set.positions.push_back({x, 0.1, 1});
        // No vertex is shared, so the indices simply count up: triangle 2 gets 6, 7 and 8.
        for (int c = 0; c < 3; ++c)
            set.indices.push_back(3 * t + c);
    }
    // One normal per position, so both arrays hold 300 entries.
    set.normals.assign(set.positions.size(), {0, 0, 1});
    return set;
}

const std::vector<SZKLGZkgComp>& components()
{
    // Built on the first call and shared by all the benchmarks, so writers, readers and appenders
    // work on the same triangles.
    static const std::vector<SZKLGZkgComp> comps = [] {
        std::vector<SZKLGZkgComp> list(kComponents);
        for (int c = 0; c < kComponents; ++c) {
            // Components 0 to 4999 go to F1 and the rest to F2, which gives the native file more
            // than one floor.
            list[c].floorName = c < kComponents / 2 ? L"F1" : L"F2";
            // Exactly one geometry with one triangle set per component; the front() calls in the
            // raw writer, triangleBytes and the append benchmarks rely on that.
            list[c].geos.emplace_back();
            list[c].geos.back().geo.trangles.push_back(componentTriangles(c));
        }
        return list;
    }();
    return comps;
}

double triangleBytes()
{
    // Every component has arrays of the same lengths, so the first one stands for all.
    const auto& set = components().front().geos.front().geo.trangles.front();
    // 300 positions and 300 normals at 24 bytes and 300 indices at 4 make 7200 + 7200 + 1200 =
    // 15,600 bytes, or 156 MB over 10,000 components. The raw file's counts are left out.
    const double perComp = set.positions.size() * 24.0 + set.normals.size() * 24.0 + set.indices.size() * 4.0;
    return perComp * kComponents;
}

void reportRate(benchmark::State& state, double seconds)
{
    // Megabytes are decimal: 3 iterations taking 1.5 seconds in all give 156 * 3 / 1.5 = 312 MB/s.
    state.counters["MB/s"] = triangleBytes() * static_cast<double>(state.iterations()) / 1e6 / seconds;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool writeZkg(const std::string& path)
{
    // Declared before the saver, which is given its address, so that the stream is destroyed after
    // it.
    ZKSmartFormat::CZKFTFileOutStream out;
    if (!out.Open(path))
        return false;
    CZKLGBlockSaver saver(4);
    saver.Init(&out, SZKLGZkgBlockHeadInfo(), "", 1000);
    for (const auto& comp : components())
        saver.AddComp(comp);
    return saver.WriteEnd();
}

// Per component: the three counts, then the three arrays.
bool writeRaw(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    for (const auto& comp : components()) {
        const auto& set = comp.geos.front().geo.trangles.front();
        // The counts go first because BM_ReadRaw must size its arrays before it can fill them.
        // Their width and order have to match what it reads.
        const std::uint32_t counts[3] = {static_cast<std::uint32_t>(set.positions.size()),
                                         static_cast<std::uint32_t>(set.normals.size()),
                                         static_cast<std::uint32_t>(set.indices.size())};
        std::fwrite(counts, sizeof counts, 1, file);
        std::fwrite(set.positions.data(), sizeof set.positions[0], set.positions.size(), file);
        std::fwrite(set.normals.data(), sizeof set.normals[0], set.normals.size(), file);
        std::fwrite(set.indices.data(), sizeof set.indices[0], set.indices.size(), file);
    }
    return std::fclose(file) == 0;
}

// Input files of the read benchmarks, written once.
const std::string& zkgInput()
{
    // Runs once, so a failed write is not tried again; the empty path it leaves makes BM_ReadZkg
    // skip with an error.
    static const std::string path = [] {
        const std::string file = benchDir().file("input.zkg");
        return writeZkg(file) ? file : std::string();
    }();
    return path;
}

const std::string& rawInput()
{
    static const std::string path = [] {
        const std::string file = benchDir().file("input.raw");
        return writeRaw(file) ? file : std::string();
    }();
    return path;
}

void benchWrite(benchmark::State& state, bool (*write)(const std::string&), const char* name)
{
    // Builds the triangles before the clock starts; otherwise the first iteration would pay for
    // them.
    components();
    const std::string path = benchDir().file(name);
    double seconds = 0;
    for (auto _ : state) {
        // The rate uses wall-clock time taken here, so waiting for the disk counts, which CPU time
        // would leave out. Each iteration writes to the same path again.
        const auto start = std::chrono::steady_clock::now();
        if (!write(path))
            state.SkipWithError("write failed");
        seconds += secondsSince(start);
    }
    reportRate(state, seconds);
}

void BM_WriteRaw(benchmark::State& state)
{
    benchWrite(state, writeRaw, "output.raw");
}

void BM_WriteZkg(benchmark::State& state)
{
    benchWrite(state, writeZkg, "output.zkg");
}

// The floor of reading: every component's arrays with one fread each.
void BM_ReadRaw(benchmark::State& state)
{
    // Fetched ahead of the loop, so writing the input is not timed.
    const std::string& path = rawInput();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("no raw input");
            return;
        }
        std::size_t triangles = 0;
        for (int c = 0; c < kComponents; ++c) {
            // A new set for each component makes the allocations part of the cost, as they are for
            // the native reader, which also fills a new component each time.
            SZKLGZkgGeoTrangle set;
            // Zeros leave the arrays empty if the counts cannot be read.
            std::uint32_t counts[3] = {0, 0, 0};
            bool read = std::fread(counts, sizeof counts, 1, file) == 1;
            set.positions.resize(counts[0]);
            set.normals.resize(counts[1]);
            set.indices.resize(counts[2]);
            // Follows the order in which writeRaw stored the arrays. The && stops at the first
            // short read, since what comes after it would be out of step.
            read = read && std::fread(set.positions.data(), sizeof set.positions[0], counts[0], file) == counts[0] &&
                   std::fread(set.normals.data(), sizeof set.normals[0], counts[1], file) == counts[1] &&
                   std::fread(set.indices.data(), sizeof set.indices[0], counts[2], file) == counts[2];
            if (!read)
                state.SkipWithError("raw read failed");
            triangles += set.indices.size() / 3;
            // Makes the compiler treat the arrays as used, so that filling them cannot be dropped.
            benchmark::DoNotOptimize(set);
        }
        std::fclose(file);
        benchmark::DoNotOptimize(triangles);
        seconds += secondsSince(start);
    }
    reportRate(state, seconds);
}

void BM_ReadZkg(benchmark::State& state)
{
    const std::string& path = zkgInput();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Opening the file and setting up the reader are timed too, as fopen is in BM_ReadRaw. The
        // stream is declared first so that it outlives the reader that is given its address.
        ZKSmartFormat::CZKFTFileInStream in;
        CZKLGBlockReader reader;
        if (path.empty() || !in.Open(path) || !reader.Init(&in, 10000, 10000)) {
            state.SkipWithError("no native model input");
            return;
        }
        std::size_t triangles = 0;
        // Components are addressed by floor and by position within that floor, so the inner count
        // is asked for floor by floor.
        for (unsigned f = 0; f < reader.GetFloorNum(); ++f) {
            for (unsigned c = 0; c < reader.GetFloorCompNum(f); ++c) {
                SZKLGZkgComp comp;
                if (!reader.GetCompByIndex({static_cast<int>(f), static_cast<int>(c)}, comp))
                    state.SkipWithError("component read failed");
                // Geometry takes a second step: the component supplies each entry's index, and
                // GetGeoByIndex fills entry.geo from it. Without this loop no triangles would be
                // counted.
                for (auto& entry : comp.geos)
                    if (reader.GetGeoByIndex(entry.index, entry.geo))
                        triangles += entry.geo.trangles.front().indices.size() / 3;
            }
        }
        benchmark::DoNotOptimize(triangles);
        seconds += secondsSince(start);
    }
    reportRate(state, seconds);
}

// Appending every component's triangles into one set, beside the same arrays
// appended to plain vectors (with the indices moved past the earlier vertices).
void BM_AppendTrangles(benchmark::State& state)
{
    const auto& comps = components();
    for (auto _ : state) {
        // Starts empty in every iteration and reserves nothing, so the growth of the arrays is
        // timed here as in BM_AppendRaw.
        SZKLGZkgGeoTrangle all;
        for (const auto& comp : comps)
            all.Append(comp.geos.front().geo.trangles.front());
        benchmark::DoNotOptimize(all.indices.data());
    }
}

void BM_AppendRaw(benchmark::State& state)
{
    const auto& comps = components();
    for (auto _ : state) {
        SZKLGZkgGeoTrangle all;
        for (const auto& comp : comps) {
            const auto& set = comp.geos.front().geo.trangles.front();
            // Must be taken before the positions are inserted, or the indices would also skip the
            // new vertices. For the second component it is 300, so its indices 0 to 299 become 300
            // to 599. The last index of all is 2,999,999, well within 32 bits.
            const auto offset = static_cast<std::int32_t>(all.positions.size());
            all.positions.insert(all.positions.end(), set.positions.begin(), set.positions.end());
            all.normals.insert(all.normals.end(), set.normals.begin(), set.normals.end());
            for (std::int32_t index : set.indices)
                all.indices.push_back(index + offset);
        }
        benchmark::DoNotOptimize(all.indices.data());
    }
}

// The file benchmarks run a fixed 3 iterations, as each one moves the whole model; the append
// benchmarks below leave the count to the library.
BENCHMARK(BM_WriteRaw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteZkg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadRaw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadZkg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendTrangles)->Unit(benchmark::kMillisecond);

}  // namespace
