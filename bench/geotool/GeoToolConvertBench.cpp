/*
 * Times two geometry conversions on generated input: splitting one material's large triangle set
 * into pieces, and turning a zigzag pipe into a mesh with normals. The input is built once before
 * each timed loop, and every iteration fills a fresh output container, so results don't pile up.
 */
#include <benchmark/benchmark.h>

#include "core/tool/geometry/CZKTLGeoTool.h"

namespace {

using ZKSmartZkg::SZKLGZkgGeoTrangle;

// A grid of cells x cells quads with uvs and normals.
SZKLGZkgGeoTrangle grid(int cells)
{
    SZKLGZkgGeoTrangle set;
    const int row = cells + 1;
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x) {
            set.positions.emplace_back(x, y, 0.0);
            set.uvs.push_back({double(x), double(y)});
            set.normals.emplace_back(0.0, 0.0, 1.0);
        }
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            // Vertices lie row by row, so a + row is the one above a. With one cell, row is 2 and
            // the two triangles are 0, 1, 3 and 0, 3, 2.
            const int a = y * row + x;
            set.indices.insert(set.indices.end(), {a, a + 1, a + row + 1, a, a + row + 1, a + row});
        }
    return set;
}

// 500,000 triangles into pieces of 200,000 (the instanced-mesh split).
void SplitMaterialMap(benchmark::State& state)
{
    ZKSmartPyramid::MatMap map;
    map[ZKSmartPyramid::SZKTLMat()].AddGeoTrangle(grid(500));
    for (auto _ : state) {
        std::vector<ZKSmartPyramid::MatMap> pieces;
        CZKTLGeoTool::SplitTrangleGetherMatMap(map, 200000, pieces);
        benchmark::DoNotOptimize(pieces.data());
    }
    // 500 x 500 quads of two triangles each give the 500,000 items per iteration.
    state.SetItemsProcessed(state.iterations() * 500000);
}
BENCHMARK(SplitMaterialMap)->Unit(benchmark::kMillisecond);

// A pipe of 1,000 bends, meshed and given normals as the extraction does.
void MeshPipe(benchmark::State& state)
{
    ZKSmartZkg::SZKLGZkgGeoPipe pipe;
    pipe.radius = 50.0;
    // y alternates between 0 and 1000 while x grows by 1000, so the path turns by 90 degrees at
    // every inner point.
    for (int i = 0; i <= 1000; ++i)
        pipe.points.emplace_back(i * 1000.0, (i % 2) * 1000.0, 0.0);
    for (auto _ : state) {
        SZKLGZkgGeoTrangle set;
        CZKTLGeoTool::GenerateGeoPipeMesh(pipe, set, false);
        // Runs after the meshing because it works on the triangles just put into the set.
        CZKTLGeoTool::GenerateGeoTrangleNormal(set);
        benchmark::DoNotOptimize(set.positions.data());
    }
}
BENCHMARK(MeshPipe)->Unit(benchmark::kMillisecond);

}  // namespace
