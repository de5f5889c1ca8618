#pragma once

#include <memory>
#include <vector>

#include "core/tool/gis/terrain/GDALTiler.h"
#include "core/tool/gis/terrain/MeshTile.h"

namespace ctb {

// Builds simplified mesh tiles from a raster or from ready height arrays.
class MeshTiler : public GDALTiler
{
public:
    // Side of the height grid of a DEM tile.
    static constexpr int kMeshGridSize = 65;
    // Side of the height arrays of CreateMeshFromHeights and CreateMeshWithMargin: 2 * 65 - 1.
    static constexpr int kHeightArraySize = 129;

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

    // From 129 x 129 heights, rows from north to south, covering exactly the tile.
    static std::unique_ptr<MeshTile> CreateMeshFromHeights(const TileGrid& grid, const TileCoordinate& tile,
                                                           const std::vector<float>& heights);
    // From 129 x 129 heights covering the tile and half a tile on every side; the
    // mesh is built from the middle 65 x 65, which lie on the tile.
    static std::unique_ptr<MeshTile> CreateMeshWithMargin(const TileGrid& grid, const TileCoordinate& tile,
                                                          const std::vector<float>& heights);

    // Largest height error in metres of a level's mesh.
    static double LevelGeometricError(const TileGrid& grid, std::uint16_t level, double qualityFactor);

private:
    // The geotransform whose pixel centres are the tile's mesh-grid vertices.
    void SampleGeoTransform(const TileCoordinate& tile, double longitudeShift, double geoTransform[6]) const;

    double meshQualityFactor_;
};

}  // namespace ctb
