// Tiling a 4096 x 4096 DEM to its maximum level, against the floor of GDAL
// reading and warping the same tile windows without meshing or writing.
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <gdal_priv.h>

#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/gis/terrain/GridIterator.h"
#include "core/tool/gis/terrain/MeshTiler.h"

namespace {

constexpr int kSize = 4096;
constexpr double kSpanDegrees = 4.0;

struct DatasetCloser
{
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};

// A rolling synthetic DEM written once per run into the temporary folder.
class Dem
{
public:
    Dem() : dir_(std::filesystem::temp_directory_path() / "zk-terrain-bench")
    {
        std::filesystem::create_directories(dir_);
        ZKSmartTool::CZKTLGdalTool::GetInstance()->InitGDAL();
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
        const char* options[] = {"TILED=YES", nullptr};
        dataset_.reset(driver->Create((dir_ / "dem.tif").string().c_str(), kSize, kSize, 1, GDT_Float32,
                                      const_cast<char**>(options)));
        const double pixel = kSpanDegrees / kSize;
        double gt[6] = {100.0, pixel, 0, 30.0, 0, -pixel};
        dataset_->SetGeoTransform(gt);
        OGRSpatialReference srs;
        srs.importFromEPSG(4326);
        dataset_->SetSpatialRef(&srs);
        std::vector<float> row(kSize);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x)
                row[x] = float(800 * std::sin(x * 0.004) * std::cos(y * 0.003) + 150 * std::sin((x + 2 * y) * 0.02));
            if (dataset_->GetRasterBand(1)->RasterIO(GF_Write, 0, y, kSize, 1, row.data(), kSize, 1, GDT_Float32, 0,
                                                     0, nullptr) != CE_None)
                throw std::runtime_error("cannot write the benchmark DEM");
        }
        dataset_->FlushCache();
    }
    ~Dem()
    {
        dataset_.reset();
        std::filesystem::remove_all(dir_);
    }

    GDALDataset* Get() const { return dataset_.get(); }
    std::filesystem::path TilePath() const { return dir_ / "tile.terrain"; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<GDALDataset, DatasetCloser> dataset_;
};

Dem& dem()
{
    static Dem instance;
    return instance;
}

template <typename PerTile>
void tilePyramid(benchmark::State& state, PerTile perTile)
{
    ctb::MeshTiler tiler(dem().Get(), ctb::TileGrid::GlobalGeodetic());
    std::int64_t tiles = 0;
    for (auto _ : state) {
        for (ctb::GridIterator it(tiler.GetGrid(), tiler.GetBounds(), tiler.MaxLevel(), 0); !it.Exhausted(); ++it) {
            perTile(tiler, *it);
            ++tiles;
        }
    }
    state.counters["tiles"] = benchmark::Counter(double(tiles) / state.iterations());
    state.counters["tiles/s"] = benchmark::Counter(double(tiles), benchmark::Counter::kIsRate);
}

void BM_TileDemToMaxLevel(benchmark::State& state)
{
    const std::string path = dem().TilePath().string();
    tilePyramid(state, [&](const ctb::MeshTiler& tiler, const ctb::TileCoordinate& tile) {
        tiler.CreateMeshTile(tile)->WriteQuantizedMesh(path);
    });
}

void BM_GdalReadAndWarpOnly(benchmark::State& state)
{
    std::vector<float> heights(65 * 65);
    tilePyramid(state, [&](const ctb::MeshTiler& tiler, const ctb::TileCoordinate& tile) {
        const auto raster = tiler.CreateTileRaster(tile);
        if (raster->dataset->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, 65, 65, heights.data(), 65, 65, GDT_Float32, 0,
                                                        0, nullptr) != CE_None)
            throw std::runtime_error("cannot read a warped tile");
        benchmark::DoNotOptimize(heights.data());
    });
}

BENCHMARK(BM_TileDemToMaxLevel)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_GdalReadAndWarpOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
