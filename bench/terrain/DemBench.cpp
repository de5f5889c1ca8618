/*
 * Builds a synthetic elevation raster on disk and warps tile windows out of it with GDAL alone.
 * dem() creates the one Dem on first use; its constructor writes the GeoTIFF and keeps the dataset
 * open, and its destructor closes it and deletes the folder. WarpEveryTileWindow takes the levels
 * and tile bounds from a MeshTiler but has warpWindow fill the heights.
 */
#include "bench/terrain/DemBench.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include <gdal_alg.h>
#include <gdalwarper.h>

#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/gis/terrain/GridIterator.h"
#include "core/tool/gis/gdal/terrain/MeshTiler.h"

namespace terrainbench {

namespace {

constexpr int kSize = 4096;
constexpr double kSpanDegrees = 4.0;

// GDAL's own read and warp of the 65 x 65 window whose pixel centres are the
// tile's mesh-grid vertices, with the tiler's resampling and error threshold.
void warpWindow(GDALDataset* source, const ctb::Bounds<double>& bounds, const ctb::TilerOptions& options,
                std::vector<float>& heights)
{
    // 64 cells between 65 centres put the outer centres on the tile's edges. A tile 1 degree wide
    // has cells of 0.015625 and an origin 0.0078125 west of MinX, so pixel 0 is centred on MinX
    // and pixel 64 on MaxX.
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
    // GDALDestroyWarpOptions frees these arrays with CPLFree, so they must come from CPLMalloc.
    warp->panSrcBands = static_cast<int*>(CPLMalloc(sizeof(int)));
    warp->panDstBands = static_cast<int*>(CPLMalloc(sizeof(int)));
    warp->panSrcBands[0] = warp->panDstBands[0] = 1;
    // The tiler's no-data value for a band without one.
    warp->padfSrcNoDataReal = static_cast<double*>(CPLMalloc(sizeof(double)));
    warp->padfDstNoDataReal = static_cast<double*>(CPLMalloc(sizeof(double)));
    warp->padfSrcNoDataReal[0] = warp->padfDstNoDataReal[0] = -32768;
    warp->pfnTransformer = GDALApproxTransform;
    warp->pTransformerArg = approximator;
    // The VRT only describes the warp; the pixels are read and resampled by the GDALRasterIO
    // below. It keeps its own copy of the options, so they can be destroyed first.
    GDALDatasetH vrt = GDALCreateWarpedVRT(source, 65, 65, gt, warp);
    GDALDestroyWarpOptions(warp);
    if (vrt == nullptr ||
        GDALRasterIO(GDALGetRasterBand(vrt, 1), GF_Read, 0, 0, 65, 65, heights.data(), 65, 65, GDT_Float32, 0, 0) !=
            CE_None)
        throw std::runtime_error("cannot warp a tile window");
    GDALClose(vrt);
}

}  // namespace

Dem::Dem() : dir_(std::filesystem::temp_directory_path() / "zk-terrain-bench")
{
    std::filesystem::create_directories(dir_);
    ZKSmartTool::CZKTLGdalTool::GetInstance()->InitGDAL();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    const char* options[] = {"TILED=YES", nullptr};
    dataset_.reset(driver->Create(Path().string().c_str(), kSize, kSize, 1, GDT_Float32,
                                  const_cast<char**>(options)));
    const double pixel = kSpanDegrees / kSize;
    // The upper left corner lies at 100 E, 30 N; 4096 pixels of 4 / 4096 = 0.0009765625 degrees
    // reach 104 E and 26 N.
    double gt[6] = {100.0, pixel, 0, 30.0, 0, -pixel};
    dataset_->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    dataset_->SetSpatialRef(&srs);
    std::vector<float> row(kSize);
    for (int y = 0; y < kSize; ++y) {
        // The heights stay within 800 + 150 = 950 of zero, so none equals the -32768 that
        // warpWindow treats as no data.
        for (int x = 0; x < kSize; ++x)
            row[x] = float(800 * std::sin(x * 0.004) * std::cos(y * 0.003) + 150 * std::sin((x + 2 * y) * 0.02));
        if (dataset_->GetRasterBand(1)->RasterIO(GF_Write, 0, y, kSize, 1, row.data(), kSize, 1, GDT_Float32, 0, 0,
                                                 nullptr) != CE_None)
            throw std::runtime_error("cannot write the benchmark DEM");
    }
    dataset_->FlushCache();
}

Dem::~Dem()
{
    // Closed by hand because members are destroyed only after this body, when the folder would
    // already be gone.
    dataset_.reset();
    std::filesystem::remove_all(dir_);
}

std::string Dem::TilePath(const ctb::TileCoordinate& tile) const
{
    const std::filesystem::path folder = dir_ / "tiles" / std::to_string(tile.zoom) / std::to_string(tile.x);
    // Made on every call, so paths work again after RemoveTiles. Zoom 3, x 12, y 5 gives
    // tiles/3/12/5.terrain.
    std::filesystem::create_directories(folder);
    return (folder / (std::to_string(tile.y) + ".terrain")).string();
}

void Dem::RemoveTiles() const
{
    std::filesystem::remove_all(dir_ / "tiles");
}

Dem& dem()
{
    static Dem instance;
    return instance;
}

std::int64_t WarpEveryTileWindow()
{
    ctb::MeshTiler tiler(dem().Get(), ctb::TileGrid::GlobalGeodetic());
    std::vector<float> heights(65 * 65);
    std::int64_t windows = 0;
    for (ctb::GridIterator it(tiler.GetGrid(), tiler.GetBounds(), tiler.MaxLevel(), 0); !it.Exhausted(); ++it) {
        warpWindow(dem().Get(), tiler.GetGrid().TileBounds(*it), ctb::TilerOptions(), heights);
        ++windows;
    }
    return windows;
}

}  // namespace terrainbench
