/*
 * Samples a GDAL dataset at the mesh vertices of a tile and simplifies the heights into a triangle
 * mesh. CreateMeshTile runs the whole path: ReadTileHeights places the samples, reads them
 * directly or through a warp and fills the gaps, then meshOverTile simplifies the complete grid.
 * The static mesh methods enter at that last step with heights the caller supplies, so they need
 * no dataset.
 */
#include "core/tool/gis/terrain/MeshTiler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/tool/gis/terrain/HeightFill.h"
#include "core/tool/gis/terrain/chunk/CTBException.h"
#include "core/tool/gis/terrain/chunk/WrapperMesh.h"
#include "core/tool/gis/terrain/chunk/heightfield.h"

namespace ctb {
namespace {

constexpr double kEarthCircumference = 40075016.68557849;
// Below this level the mesh keeps a regular lattice even where the terrain is flat.
constexpr std::uint16_t kSmoothBelowLevel = 7;

// Simplifies size x size heights, rows from north to south, whose outer rows
// and columns lie on the edges of the tile.
std::unique_ptr<MeshTile> meshOverTile(const TileGrid& grid, const TileCoordinate& tile, const float* heights, int size,
                                       double qualityFactor)
{
    // The heightfield first decides which samples the level's error requires and only then emits
    // triangles through the receiver, which is bound to the new tile's vectors. Size must be at
    // least 2, as the sample spacing divides by size - 1.
    chunk::heightfield field(heights, size);
    field.ComputeLevels(MeshTiler::LevelGeometricError(grid, tile.zoom, qualityFactor), tile.zoom < kSmoothBelowLevel);
    auto mesh = std::make_unique<MeshTile>(tile);
    const Bounds<double> bounds = grid.TileBounds(tile);
    WrapperMesh receiver(bounds, mesh->vertices, mesh->indices, bounds.GetWidth() / (size - 1),
                         bounds.GetHeight() / (size - 1));
    field.BuildMesh(receiver);
    return mesh;
}

void checkHeightArray(const std::vector<float>& heights)
{
    constexpr int size = MeshTiler::kHeightArraySize;
    if (heights.size() != std::size_t(size) * size)
        throw CTBException("The height array must hold 129 x 129 values");
}

}  // namespace

MeshTiler::MeshTiler(GDALDataset* dataset, const TileGrid& grid, const TilerOptions& options, double meshQualityFactor)
    : GDALTiler(dataset, grid, options), meshQualityFactor_(meshQualityFactor)
{
}

double MeshTiler::LevelGeometricError(const TileGrid& grid, std::uint16_t level, double qualityFactor)
{
    const double tileSize = grid.GetTileSize();
    // The number of tiles across the grid at level 0, cut to a whole number. Twice as many root
    // tiles halve the allowed error, just as one more level does.
    const double rootTiles = std::trunc(grid.GetExtent().GetWidth() / (tileSize * grid.GetInitialResolution()));
    return qualityFactor * 0.25 * kEarthCircumference / (tileSize * rootTiles) / std::pow(2.0, level);
}

void MeshTiler::SampleGeoTransform(const TileCoordinate& tile, double longitudeShift, double geoTransform[6]) const
{
    const int size = static_cast<int>(grid_.GetTileSize());
    const Bounds<double> bounds = grid_.TileBounds(tile);
    // There is one interval fewer than samples. For a tile from 0 to 64 with 65 samples the cell
    // is 1 and the raster starts at -0.5, so pixel centres fall on 0, 1 and so on to 64. The same
    // cell serves both axes, which presumes square tiles.
    const double cell = bounds.GetWidth() / (size - 1);
    // Pixel centres fall on the mesh-grid vertices, the tile edges included, so
    // neighbouring tiles sample their shared edge at the same places.
    const double transform[6] = {bounds.GetMinX() + longitudeShift - cell * 0.5, cell, 0, bounds.GetMaxY() + cell * 0.5,
                                 0, -cell};
    std::copy_n(transform, 6, geoTransform);
}

std::unique_ptr<GDALTile> MeshTiler::CreateTileRaster(const TileCoordinate& tile) const
{
    if (dataset_->GetRasterCount() == 0)
        throw CTBException("At least one band must be present in the GDAL dataset");
    double warpTransform[6];
    SampleGeoTransform(tile, 0.0, warpTransform);
    std::unique_ptr<GDALTile> raster = CreateWarpedTile(warpTransform, static_cast<int>(grid_.GetTileSize()));

    const Bounds<double> bounds = grid_.TileBounds(tile);
    const double resolution = grid_.Resolution(tile.zoom);
    // The warp used the sampling transform, which reaches half a cell past the tile; the finished
    // raster is labelled with the tile's own bounds and resolution instead.
    double tileTransform[6] = {bounds.GetMinX(), resolution, 0, bounds.GetMaxY(), 0, -resolution};
    if (raster->dataset->SetGeoTransform(tileTransform) != CE_None)
        throw CTBException("Could not set geo transform on VRT");
    // Both handles are taken out of the temporary tile, so its destructor does not close what the
    // returned tile now owns.
    return std::make_unique<GDALTile>(tile, std::exchange(raster->dataset, nullptr),
                                      std::exchange(raster->transformer, nullptr));
}

void MeshTiler::ReadTileHeights(const TileCoordinate& tile, std::vector<float>& heights, double longitudeShift) const
{
    if (dataset_->GetRasterCount() == 0)
        throw CTBException("At least one band must be present in the GDAL dataset");
    const int size = static_cast<int>(grid_.GetTileSize());
    heights.resize(std::size_t(size) * size);
    double transform[6];
    SampleGeoTransform(tile, longitudeShift, transform);
    // The direct read is tried first; when it reports false, the heights come from band 1 of a
    // warped raster sampled with the same transform.
    if (!ReadSamples(transform, size, heights.data())) {
        const std::unique_ptr<GDALTile> raster = CreateWarpedTile(transform, size);
        GDALRasterBand* band = raster->dataset->GetRasterBand(1);
        if (band->RasterIO(GF_Read, 0, 0, size, size, heights.data(), size, size, GDT_Float32, 0, 0, nullptr) !=
            CE_None)
            throw CTBException("Could not read heights from raster");
        // Marks uncovered samples as NaN, the only mark FillUncovered recognises.
        std::replace(heights.begin(), heights.end(), WarpedNoData(), std::numeric_limits<float>::quiet_NaN());
    }
    // Has to run before FillUncovered, after which no NaN is left to show where the raster had no
    // data.
    ContinueRasterEdge(transform, size, heights.data());
    FillUncovered(heights, size);
}

// The shift moves only the place where heights are read; the vertices are still laid out over the
// tile's own bounds.
std::unique_ptr<MeshTile> MeshTiler::CreateMeshTile(const TileCoordinate& tile, double longitudeShift) const
{
    std::vector<float> heights;
    ReadTileHeights(tile, heights, longitudeShift);
    return meshOverTile(grid_, tile, heights.data(), static_cast<int>(grid_.GetTileSize()), meshQualityFactor_);
}

std::unique_ptr<MeshTile> MeshTiler::CreateMeshFromHeights(const TileGrid& grid, const TileCoordinate& tile,
                                                           const std::vector<float>& heights)
{
    checkHeightArray(heights);
    return meshOverTile(grid, tile, heights.data(), kHeightArraySize, 1.0);
}

std::unique_ptr<MeshTile> MeshTiler::CreateMeshWithMargin(const TileGrid& grid, const TileCoordinate& tile,
                                                          const std::vector<float>& heights)
{
    checkHeightArray(heights);
    // The tile is the middle 65 x 65 of the 129 x 129 samples, as in a DEM tile,
    // so neighbours share the samples of their common edge.
    constexpr int side = kMeshGridSize;
    // A quarter of the 128 intervals, 32, is skipped on each side, so the copy starts at index 32
    // * 129 + 32 = 4160.
    constexpr int margin = (kHeightArraySize - 1) / 4;
    std::vector<float> inner(std::size_t(side) * side);
    for (int row = 0; row < side; ++row)
        std::copy_n(heights.begin() + std::ptrdiff_t(row + margin) * kHeightArraySize + margin, side,
                    inner.begin() + std::ptrdiff_t(row) * side);
    return meshOverTile(grid, tile, inner.data(), side, 1.0);
}

}  // namespace ctb
