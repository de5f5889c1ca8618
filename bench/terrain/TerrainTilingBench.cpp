// Tiling a 4096 x 4096 DEM to its maximum level and writing every tile, against
// the floor of GDAL reading and warping the same tile windows (a warped VRT per
// window, as gdalwarp would) without meshing or writing.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "bench/terrain/DemBench.h"
#include "core/tool/gis/terrain/GridIterator.h"
#include "core/tool/gis/gdal/terrain/MeshTiler.h"

namespace {

using terrainbench::dem;

void setTileCounters(benchmark::State& state, std::int64_t tiles)
{
    state.counters["tiles"] = benchmark::Counter(double(tiles) / state.iterations());
    state.counters["tiles/s"] = benchmark::Counter(double(tiles), benchmark::Counter::kIsRate);
}

void BM_TileDemToMaxLevel(benchmark::State& state)
{
    ctb::MeshTiler tiler(dem().Get(), ctb::TileGrid::GlobalGeodetic());
    std::int64_t tiles = 0;
    for (auto _ : state) {
        for (ctb::GridIterator it(tiler.GetGrid(), tiler.GetBounds(), tiler.MaxLevel(), 0); !it.Exhausted(); ++it) {
            tiler.CreateMeshTile(*it)->WriteQuantizedMesh(dem().TilePath(*it));
            ++tiles;
        }
    }
    setTileCounters(state, tiles);
    dem().RemoveTiles();
}

void BM_GdalReadAndWarpOnly(benchmark::State& state)
{
    std::int64_t tiles = 0;
    for (auto _ : state)
        tiles += terrainbench::WarpEveryTileWindow();
    setTileCounters(state, tiles);
}

BENCHMARK(BM_TileDemToMaxLevel)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_GdalReadAndWarpOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
