// Tiling a 4096 x 4096 DEM to its maximum level and writing every tile, against
// the floor of GDAL reading and warping the same tile windows (a warped VRT per
// window, as gdalwarp would) without meshing or writing.
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <gdal_alg.h>
#include <gdal_priv.h>
#include <gdalwarper.h>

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
    // A tile's own file, as a terrain build names it.
    std::string TilePath(const ctb::TileCoordinate& tile) const
    {
        const std::filesystem::path folder = dir_ / "tiles" / std::to_string(tile.zoom) / std::to_string(tile.x);
        std::filesystem::create_directories(folder);
        return (folder / (std::to_string(tile.y) + ".terrain")).string();
    }
    void RemoveTiles() const { std::filesystem::remove_all(dir_ / "tiles"); }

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
    tilePyramid(state, [&](const ctb::MeshTiler& tiler, const ctb::TileCoordinate& tile) {
        tiler.CreateMeshTile(tile)->WriteQuantizedMesh(dem().TilePath(tile));
    });
    dem().RemoveTiles();
}

// GDAL's own read and warp of the 65 x 65 window whose pixel centres are the
// tile's mesh-grid vertices, with the tiler's resampling and error threshold.
void warpWindow(GDALDataset* source, const ctb::Bounds<double>& bounds, const ctb::TilerOptions& options,
                std::vector<float>& heights)
{
    const double cell = bounds.GetWidth() / 64;
    double gt[6] = {bounds.GetMinX() - cell / 2, cell, 0, bounds.GetMaxY() + cell / 2, 0, -cell};
    void* transformer = GDALCreateGenImgProjTransformer2(source, nullptr, nullptr);
    GDALSetGenImgProjTransformerDstGeoTransform(transformer, gt);
    void* approximator = GDALCreateApproxTransformer(GDALGenImgProjTransform, transformer, options.errorThreshold);
    GDALApproxTransformerOwnsSubtransformer(approximator, TRUE);
    GDALWarpOptions* warp = GDALCreateWarpOptions();
    warp->eResampleAlg = options.resampleAlg;
    warp->hSrcDS = source;
    warp->nBandCount = 1;
    warp->panSrcBands = static_cast<int*>(CPLMalloc(sizeof(int)));
    warp->panDstBands = static_cast<int*>(CPLMalloc(sizeof(int)));
    warp->panSrcBands[0] = warp->panDstBands[0] = 1;
    // The tiler's no-data value for a band without one.
    warp->padfSrcNoDataReal = static_cast<double*>(CPLMalloc(sizeof(double)));
    warp->padfDstNoDataReal = static_cast<double*>(CPLMalloc(sizeof(double)));
    warp->padfSrcNoDataReal[0] = warp->padfDstNoDataReal[0] = -32768;
    warp->pfnTransformer = GDALApproxTransform;
    warp->pTransformerArg = approximator;
    GDALDatasetH vrt = GDALCreateWarpedVRT(source, 65, 65, gt, warp);
    GDALDestroyWarpOptions(warp);
    if (vrt == nullptr ||
        GDALRasterIO(GDALGetRasterBand(vrt, 1), GF_Read, 0, 0, 65, 65, heights.data(), 65, 65, GDT_Float32, 0, 0) !=
            CE_None)
        throw std::runtime_error("cannot warp a tile window");
    GDALClose(vrt);
}

void BM_GdalReadAndWarpOnly(benchmark::State& state)
{
    std::vector<float> heights(65 * 65);
    tilePyramid(state, [&](const ctb::MeshTiler& tiler, const ctb::TileCoordinate& tile) {
        warpWindow(dem().Get(), tiler.GetGrid().TileBounds(tile), ctb::TilerOptions(), heights);
        benchmark::DoNotOptimize(heights.data());
    });
}

BENCHMARK(BM_TileDemToMaxLevel)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_GdalReadAndWarpOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
