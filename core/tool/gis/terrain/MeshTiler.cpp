#include "core/tool/gis/terrain/MeshTiler.h"

#include <cmath>
#include <utility>

#include "core/tool/gis/terrain/chunk/CTBException.h"
#include "core/tool/gis/terrain/chunk/WrapperMesh.h"
#include "core/tool/gis/terrain/chunk/heightfield.h"

namespace ctb {
namespace {

constexpr double kEarthCircumference = 40075016.68557849;
// Below this level the mesh keeps a regular lattice even where the terrain is flat.
constexpr std::uint16_t kSmoothBelowLevel = 7;

std::unique_ptr<MeshTile> meshFromHeightArray(const TileGrid& grid, const TileCoordinate& tile,
                                              const std::vector<float>& heights, const Bounds<double>& placement)
{
    constexpr int size = MeshTiler::kHeightArraySize;
    if (heights.size() != std::size_t(size) * size)
        throw CTBException("The height array must hold 129 x 129 values");
    chunk::heightfield field(heights.data(), size);
    field.ComputeLevels(MeshTiler::LevelGeometricError(grid, tile.zoom, 1.0), tile.zoom < kSmoothBelowLevel);
    auto mesh = std::make_unique<MeshTile>(tile);
    WrapperMesh receiver(placement, mesh->vertices, mesh->indices, placement.GetWidth() / (size - 1),
                         placement.GetHeight() / (size - 1));
    field.BuildMesh(receiver);
    mesh->CropToBounds(grid.TileBounds(tile));
    return mesh;
}

}  // namespace

MeshTiler::MeshTiler(GDALDataset* dataset, const TileGrid& grid, const TilerOptions& options, double meshQualityFactor)
    : GDALTiler(dataset, grid, options), meshQualityFactor_(meshQualityFactor)
{
}

double MeshTiler::LevelGeometricError(const TileGrid& grid, std::uint16_t level, double qualityFactor)
{
    const double tileSize = grid.GetTileSize();
    const double rootTiles = std::trunc(grid.GetExtent().GetWidth() / (tileSize * grid.GetInitialResolution()));
    return qualityFactor * 0.25 * kEarthCircumference / (tileSize * rootTiles) / std::pow(2.0, level);
}

std::unique_ptr<GDALTile> MeshTiler::CreateTileRaster(const TileCoordinate& tile) const
{
    if (dataset_->GetRasterCount() == 0)
        throw CTBException("At least one band must be present in the GDAL dataset");
    const int size = static_cast<int>(grid_.GetTileSize());
    const Bounds<double> bounds = grid_.TileBounds(tile);
    const double cell = bounds.GetWidth() / (size - 1);
    // Pixel centres fall on the mesh-grid vertices, the tile edges included, so
    // neighbouring tiles sample their shared edge at the same places.
    const double warpTransform[6] = {bounds.GetMinX() - cell * 0.5, cell, 0, bounds.GetMaxY() + cell * 0.5, 0, -cell};
    std::unique_ptr<GDALTile> raster = CreateWarpedTile(warpTransform, size);

    const double resolution = grid_.Resolution(tile.zoom);
    double tileTransform[6] = {bounds.GetMinX(), resolution, 0, bounds.GetMaxY(), 0, -resolution};
    if (raster->dataset->SetGeoTransform(tileTransform) != CE_None)
        throw CTBException("Could not set geo transform on VRT");
    return std::make_unique<GDALTile>(tile, std::exchange(raster->dataset, nullptr),
                                      std::exchange(raster->transformer, nullptr));
}

std::unique_ptr<MeshTile> MeshTiler::CreateMeshTile(const TileCoordinate& tile) const
{
    const int size = static_cast<int>(grid_.GetTileSize());
    std::vector<float> heights(std::size_t(size) * size);
    {
        std::unique_ptr<GDALTile> raster = CreateTileRaster(tile);
        if (raster->dataset->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, size, size, heights.data(), size, size,
                                                        GDT_Float32, 0, 0, nullptr) != CE_None)
            throw CTBException("Could not read heights from raster");
    }

    chunk::heightfield field(heights.data(), size);
    field.ComputeLevels(LevelGeometricError(grid_, tile.zoom, meshQualityFactor_), tile.zoom < kSmoothBelowLevel);
    auto mesh = std::make_unique<MeshTile>(tile);
    const Bounds<double> bounds = grid_.TileBounds(tile);
    WrapperMesh receiver(bounds, mesh->vertices, mesh->indices, bounds.GetWidth() / (size - 1),
                         bounds.GetHeight() / (size - 1));
    field.BuildMesh(receiver);
    return mesh;
}

std::unique_ptr<MeshTile> MeshTiler::CreateMeshFromHeights(const TileGrid& grid, const TileCoordinate& tile,
                                                           const std::vector<float>& heights)
{
    return meshFromHeightArray(grid, tile, heights, grid.TileBounds(tile));
}

std::unique_ptr<MeshTile> MeshTiler::CreateMeshWithMargin(const TileGrid& grid, const TileCoordinate& tile,
                                                          const std::vector<float>& heights)
{
    const Bounds<double> bounds = grid.TileBounds(tile);
    const double margin = bounds.GetWidth() * 0.5;
    return meshFromHeightArray(grid, tile,
                               heights,
                               Bounds<double>(bounds.GetMinX() - margin, bounds.GetMinY() - margin,
                                              bounds.GetMaxX() + margin, bounds.GetMaxY() + margin));
}

}  // namespace ctb
