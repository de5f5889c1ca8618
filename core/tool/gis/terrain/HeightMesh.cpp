/*
 * Builds simplified tile meshes from height arrays that are already in memory. The two array
 * methods check the array's size, choose which samples lie on the tile and pass them to
 * CreateMeshOverTile. That method derives the allowed error from the tile's level, lets the
 * heightfield pick the vertices to keep and then has it emit the triangles into the new tile.
 */
#include "core/tool/gis/terrain/HeightMesh.h"

#include <algorithm>
#include <cmath>

#include "core/tool/gis/terrain/chunk/CTBException.h"
#include "core/tool/gis/terrain/chunk/WrapperMesh.h"
#include "core/tool/gis/terrain/chunk/heightfield.h"

namespace ctb {
namespace {

constexpr double kEarthCircumference = 40075016.68557849;
// Below this level the mesh keeps a regular lattice even where the terrain is flat.
constexpr std::uint16_t kSmoothBelowLevel = 7;

void checkHeightArray(const std::vector<float>& heights)
{
    constexpr int size = HeightMesh::kHeightArraySize;
    if (heights.size() != std::size_t(size) * size)
        throw CTBException("The height array must hold 129 x 129 values");
}

}  // namespace

std::unique_ptr<MeshTile> HeightMesh::CreateMeshOverTile(const TileGrid& grid, const TileCoordinate& tile,
                                                         const float* heights, int size, double qualityFactor)
{
    // The levels must be computed before BuildMesh, which works from them. The spacing passed to
    // the receiver divides by size - 1 because the samples sit on the tile's edges: 65 samples
    // span 64 intervals, so size must be at least 2.
    chunk::heightfield field(heights, size);
    field.ComputeLevels(LevelGeometricError(grid, tile.zoom, qualityFactor), tile.zoom < kSmoothBelowLevel);
    auto mesh = std::make_unique<MeshTile>(tile);
    const Bounds<double> bounds = grid.TileBounds(tile);
    WrapperMesh receiver(bounds, mesh->vertices, mesh->indices, bounds.GetWidth() / (size - 1),
                         bounds.GetHeight() / (size - 1));
    field.BuildMesh(receiver);
    return mesh;
}

double HeightMesh::LevelGeometricError(const TileGrid& grid, std::uint16_t level, double qualityFactor)
{
    const double tileSize = grid.GetTileSize();
    const double rootTiles = std::trunc(grid.GetExtent().GetWidth() / (tileSize * grid.GetInitialResolution()));
    // The error halves with each level. With 65 samples per tile, 2 root tiles and factor 1 it is
    // 40075016.69 / 4 / 130, about 77067 m at level 0 and about 75 m at level 10.
    return qualityFactor * 0.25 * kEarthCircumference / (tileSize * rootTiles) / std::pow(2.0, level);
}

std::unique_ptr<MeshTile> HeightMesh::CreateMeshFromHeights(const TileGrid& grid, const TileCoordinate& tile,
                                                            const std::vector<float>& heights)
{
    checkHeightArray(heights);
    return CreateMeshOverTile(grid, tile, heights.data(), kHeightArraySize, 1.0);
}

std::unique_ptr<MeshTile> HeightMesh::CreateMeshWithMargin(const TileGrid& grid, const TileCoordinate& tile,
                                                           const std::vector<float>& heights)
{
    checkHeightArray(heights);
    // The tile is the middle 65 x 65 of the 129 x 129 samples, as in a DEM tile,
    // so neighbours share the samples of their common edge.
    constexpr int side = kMeshGridSize;
    // (129 - 1) / 4 = 32, so rows and columns 32 to 96 are kept, which are 65 samples with 32 left
    // over on either side.
    constexpr int margin = (kHeightArraySize - 1) / 4;
    std::vector<float> inner(std::size_t(side) * side);
    for (int row = 0; row < side; ++row)
        std::copy_n(heights.begin() + std::ptrdiff_t(row + margin) * kHeightArraySize + margin, side,
                    inner.begin() + std::ptrdiff_t(row) * side);
    return CreateMeshOverTile(grid, tile, inner.data(), side, 1.0);
}

}  // namespace ctb
