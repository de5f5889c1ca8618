#pragma once

#include <memory>
#include <string>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include "core/tool/gis/gdal/terrain/GDALTile.h"
#include "core/tool/gis/terrain/TileGrid.h"
#include "core/tool/gis/gdal/terrain/TilerOptions.h"
#include "core/tool/gis/terrain/chunk/Bounds.h"

namespace ctb {

// Warps a GDAL raster tile by tile into the grid. Holds a reference on the
// dataset while it lives; failures are thrown as CTBException.
class GDALTiler
{
public:
    GDALTiler(GDALDataset* dataset, const TileGrid& grid, const TilerOptions& options = TilerOptions());
    GDALTiler(const GDALTiler&) = delete;
    GDALTiler& operator=(const GDALTiler&) = delete;
    virtual ~GDALTiler();

    // A size x size warped raster with the given geotransform in grid units;
    // pixels the source does not cover hold the band's no-data value.
    virtual std::unique_ptr<GDALTile> CreateWarpedTile(const double geoTransform[6], int size) const;
    virtual std::unique_ptr<GDALTile> CreateTileRaster(const TileCoordinate& tile) const = 0;

    // The value the warped tiles give pixels the source does not cover: band 1's
    // no-data value, or -32768 when it has none.
    float WarpedNoData() const;

    // The deepest level whose resolution still matches the dataset.
    std::uint16_t MaxLevel() const;

    const TileGrid& GetGrid() const { return grid_; }
    const Bounds<double>& GetBounds() const { return bounds_; }
    double GetResolution() const { return resolution_; }

protected:
    // Reads band 1 as size x size floats on the given geotransform in grid
    // units straight from the band, each sample the average of the raster
    // under its pixel as the warper would give it, NaN off the raster. Only for
    // averaging and a north-up dataset in the grid's system; false otherwise,
    // with nothing read.
    bool ReadSamples(const double geoTransform[6], int size, float* values) const;

    // Gives every NaN of the size x size samples on the geotransform (grid
    // units) the height of the raster pixel nearest to the sample's place
    // (taken onto the raster's bounds first): the area past the raster's edge
    // continues it alike in every tile, so neighbours agree on their shared
    // edge. Samples whose place cannot be carried into the raster's system, or
    // that land on no data, stay NaN.
    void ContinueRasterEdge(const double geoTransform[6], int size, float* values) const;

    TileGrid grid_;
    GDALDataset* dataset_;
    TilerOptions options_;
    Bounds<double> bounds_;
    double resolution_ = 0;
    // Empty when the dataset is already in the grid's reference system.
    std::string gridWkt_;
    // Grid to dataset coordinates; null when they are the same system.
    std::unique_ptr<OGRCoordinateTransformation> gridToDataset_;

private:
    struct WarpSource;
    std::unique_ptr<WarpSource> MakeWarpSource(char** transformerOptions) const;

    // What every warp starts from: the source (the dataset or its matching
    // overview) and its image-to-image transformer, cloned per tile.
    mutable std::unique_ptr<WarpSource> warpSource_;
};

}  // namespace ctb
