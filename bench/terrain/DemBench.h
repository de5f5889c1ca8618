#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <gdal_priv.h>

#include "core/tool/gis/terrain/TileCoordinate.h"

// The terrain benchmarks' input, shared with the console's: a rolling synthetic
// 4096 x 4096 DEM (EPSG:4326, 4 degrees square) written once per run into the
// temporary folder, and the floor of GDAL reading and warping its tile windows.
namespace terrainbench {

class Dem
{
public:
    Dem();
    ~Dem();
    Dem(const Dem&) = delete;
    Dem& operator=(const Dem&) = delete;

    GDALDataset* Get() const { return dataset_.get(); }
    std::filesystem::path Path() const { return dir_ / "dem.tif"; }
    // A tile's own file, as a terrain build names it.
    std::string TilePath(const ctb::TileCoordinate& tile) const;
    void RemoveTiles() const;

private:
    struct DatasetCloser
    {
        void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
    };

    std::filesystem::path dir_;
    std::unique_ptr<GDALDataset, DatasetCloser> dataset_;
};

// One DEM per program.
Dem& dem();

// GDAL's own read and warp of every window of the pyramid the tiler builds of
// the DEM (a warped VRT per 65 x 65 window whose pixel centres are the tile's
// mesh-grid vertices, as gdalwarp would, with the tiler's resampling and error
// threshold), without meshing or writing. Returns the number of windows.
std::int64_t WarpEveryTileWindow();

}  // namespace terrainbench
