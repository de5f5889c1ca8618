#pragma once

#include <memory>
#include <vector>

#include "core/tool/gis/gdal/terrain/GDALTiler.h"
#include "core/tool/gis/terrain/MeshTile.h"

namespace ctb {

// Builds simplified mesh tiles from a raster (HeightMesh builds them from
// ready height arrays).
class MeshTiler : public GDALTiler
{
public:
    MeshTiler(GDALDataset* dataset, const TileGrid& grid, const TilerOptions& options = TilerOptions(),
              double meshQualityFactor = 1.0);

    // The tile's 65 x 65 heights warped, one per mesh-grid vertex.
    std::unique_ptr<GDALTile> CreateTileRaster(const TileCoordinate& tile) const override;
    // The same heights, rows from north to south, read straight from the band
    // where the dataset and options allow it (see ReadSamples), else warped;
    // samples the raster does not cover continue its edge (FillUncovered).
    // `longitudeShift` is added to the tile's grid longitudes to give the
    // raster's: 360 for a tile west of the antimeridian whose data lies east
    // of 180 degrees in the raster, -360 the other way round.
    void ReadTileHeights(const TileCoordinate& tile, std::vector<float>& heights, double longitudeShift = 0.0) const;
    std::unique_ptr<MeshTile> CreateMeshTile(const TileCoordinate& tile, double longitudeShift = 0.0) const;

private:
    // The geotransform whose pixel centres are the tile's mesh-grid vertices.
    void SampleGeoTransform(const TileCoordinate& tile, double longitudeShift, double geoTransform[6]) const;

    double meshQualityFactor_;
};

}  // namespace ctb
