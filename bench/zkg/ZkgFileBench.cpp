// Writes and reads back a native model file of 1,000,000 triangles in 10,000
// components, beside writing the same arrays raw with fwrite (the disk and
// page-cache limit of the machine). Counters give MB/s of triangle data.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/format/CZKFTFileInStream.h"
#include "platform/format/CZKFTFileOutStream.h"
#include "platform/zkg/CZKLGBlockReader.h"
#include "platform/zkg/CZKLGBlockSaver.h"

namespace {

using namespace ZKSmartZkg;

constexpr int kComponents = 10000;
constexpr int kTrianglesPerComponent = 100;

const std::filesystem::path& benchDir()
{
    static const std::filesystem::path dir = [] {
        auto path = std::filesystem::temp_directory_path() / "zkg-bench";
        std::filesystem::create_directories(path);
        return path;
    }();
    return dir;
}

// Triangles of one component: a strip of unshared triangles with normals.
SZKLGZkgGeoTrangle componentTriangles(int comp)
{
    SZKLGZkgGeoTrangle set;
    set.positions.reserve(kTrianglesPerComponent * 3);
    for (int t = 0; t < kTrianglesPerComponent; ++t) {
        const double x = comp * 10.0 + t * 0.1;
        set.positions.push_back({x, 0, 0});
        set.positions.push_back({x + 0.1, 0, 0});
        set.positions.push_back({x, 0.1, 1});
        for (int c = 0; c < 3; ++c)
            set.indices.push_back(3 * t + c);
    }
    set.normals.assign(set.positions.size(), {0, 0, 1});
    return set;
}

const std::vector<SZKLGZkgComp>& components()
{
    static const std::vector<SZKLGZkgComp> comps = [] {
        std::vector<SZKLGZkgComp> list(kComponents);
        for (int c = 0; c < kComponents; ++c) {
            list[c].floorName = c < kComponents / 2 ? L"F1" : L"F2";
            list[c].geos.emplace_back();
            list[c].geos.back().geo.trangles.push_back(componentTriangles(c));
        }
        return list;
    }();
    return comps;
}

double triangleBytes()
{
    const auto& set = components().front().geos.front().geo.trangles.front();
    const double perComp = set.positions.size() * 24.0 + set.normals.size() * 24.0 + set.indices.size() * 4.0;
    return perComp * kComponents;
}

void reportRate(benchmark::State& state, double seconds)
{
    state.counters["MB/s"] = triangleBytes() / 1e6 / seconds;
}

const std::string kModelPath = (benchDir() / "bench.zkg").string();

void BM_WriteZkg(benchmark::State& state)
{
    const auto& comps = components();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ZKSmartFormat::CZKFTFileOutStream out;
        out.Open(kModelPath);
        CZKLGBlockSaver saver(4);
        saver.Init(&out, SZKLGZkgBlockHeadInfo(), "", 1000);
        for (const auto& comp : comps)
            saver.AddComp(comp);
        if (!saver.WriteEnd())
            state.SkipWithError("write failed");
        reportRate(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_ReadZkg(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ZKSmartFormat::CZKFTFileInStream in;
        CZKLGBlockReader reader;
        if (!in.Open(kModelPath) || !reader.Init(&in, 10000, 10000)) {
            state.SkipWithError("run BM_WriteZkg first");
            return;
        }
        std::size_t triangles = 0;
        for (unsigned f = 0; f < reader.GetFloorNum(); ++f) {
            for (unsigned c = 0; c < reader.GetFloorCompNum(f); ++c) {
                SZKLGZkgComp comp;
                reader.GetCompByIndex({static_cast<int>(f), static_cast<int>(c)}, comp);
                for (auto& entry : comp.geos)
                    if (reader.GetGeoByIndex(entry.index, entry.geo))
                        triangles += entry.geo.trangles.front().indices.size() / 3;
            }
        }
        benchmark::DoNotOptimize(triangles);
        reportRate(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::filesystem::remove_all(benchDir());
}

// The same arrays written with one fwrite each: what the disk allows.
void BM_WriteRaw(benchmark::State& state)
{
    const auto& comps = components();
    const std::string path = (benchDir() / "bench.raw").string();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::FILE* file = std::fopen(path.c_str(), "wb+");
        for (const auto& comp : comps) {
            const auto& set = comp.geos.front().geo.trangles.front();
            std::fwrite(set.positions.data(), sizeof set.positions[0], set.positions.size(), file);
            std::fwrite(set.normals.data(), sizeof set.normals[0], set.normals.size(), file);
            std::fwrite(set.indices.data(), sizeof set.indices[0], set.indices.size(), file);
        }
        std::fclose(file);
        reportRate(state, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::filesystem::remove(path);
}

BENCHMARK(BM_WriteRaw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteZkg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadZkg)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
