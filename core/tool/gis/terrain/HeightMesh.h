#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/tool/gis/terrain/MeshTile.h"
#include "core/tool/gis/terrain/TileCoordinate.h"
#include "core/tool/gis/terrain/TileGrid.h"

namespace ctb {

// Simplified mesh tiles from ready heights, rows from north to south.
class HeightMesh
{
public:
    // Side of the height grid of a DEM tile.
    static constexpr int kMeshGridSize = 65;
    // Side of the height arrays of CreateMeshFromHeights and CreateMeshWithMargin: 2 * 65 - 1.
    static constexpr int kHeightArraySize = 129;

    // From size x size heights whose outer rows and columns lie on the edges of the tile.
    static std::unique_ptr<MeshTile> CreateMeshOverTile(const TileGrid& grid, const TileCoordinate& tile,
                                                        const float* heights, int size, double qualityFactor);
    // From 129 x 129 heights covering exactly the tile.
    static std::unique_ptr<MeshTile> CreateMeshFromHeights(const TileGrid& grid, const TileCoordinate& tile,
                                                           const std::vector<float>& heights);
    // From 129 x 129 heights covering the tile and half a tile on every side; the
    // mesh is built from the middle 65 x 65, which lie on the tile.
    static std::unique_ptr<MeshTile> CreateMeshWithMargin(const TileGrid& grid, const TileCoordinate& tile,
                                                          const std::vector<float>& heights);

    // Largest height error in metres of a level's mesh.
    static double LevelGeometricError(const TileGrid& grid, std::uint16_t level, double qualityFactor);
};

}  // namespace ctb
