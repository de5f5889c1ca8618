/*
 * Produces terrain tiles whose samples lie on the vertices of a mesh grid, either as a raster or
 * as a mesh. Both routes start from SampleGeoTransform. For a mesh, ReadTileHeights tries the
 * direct read, falls back to a warped tile, and marks gaps as NaN before they are filled; the
 * heights then go to HeightMesh.
 */
#include "core/tool/gis/gdal/terrain/MeshTiler.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/tool/gis/terrain/HeightFill.h"
#include "core/tool/gis/terrain/HeightMesh.h"
#include "core/tool/gis/terrain/chunk/CTBException.h"

namespace ctb {

MeshTiler::MeshTiler(GDALDataset* dataset, const TileGrid& grid, const TilerOptions& options, double meshQualityFactor)
    : GDALTiler(dataset, grid, options), meshQualityFactor_(meshQualityFactor)
{
}

void MeshTiler::SampleGeoTransform(const TileCoordinate& tile, double longitudeShift, double geoTransform[6]) const
{
    const int size = static_cast<int>(grid_.GetTileSize());
    const Bounds<double> bounds = grid_.TileBounds(tile);
    // A tile of size samples has size - 1 cells, so the size must be at least 2. For a tile from 0
    // to 180 with size 65 the cell is 2.8125: the first pixel starts at -1.40625 and is centred on
    // 0, and the last is centred on 180. The same cell serves the rows, which suits square tiles.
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
    // Only the georeferencing the VRT reports changes here; its pixels are still warped at the
    // half-cell offset set above.
    double tileTransform[6] = {bounds.GetMinX(), resolution, 0, bounds.GetMaxY(), 0, -resolution};
    if (raster->dataset->SetGeoTransform(tileTransform) != CE_None)
        throw CTBException("Could not set geo transform on VRT");
    // The warped tile has a default coordinate, so its contents move to one that carries `tile`.
    // Emptying the old pointers leaves a single owner.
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
    if (!ReadSamples(transform, size, heights.data())) {
        // The warp runs during RasterIO, so the tile has to stay alive until the read is done.
        const std::unique_ptr<GDALTile> raster = CreateWarpedTile(transform, size);
        GDALRasterBand* band = raster->dataset->GetRasterBand(1);
        if (band->RasterIO(GF_Read, 0, 0, size, size, heights.data(), size, size, GDT_Float32, 0, 0, nullptr) !=
            CE_None)
            throw CTBException("Could not read heights from raster");
        // Gives the warped heights the same NaN mark for gaps that ReadSamples leaves.
        std::replace(heights.begin(), heights.end(), WarpedNoData(), std::numeric_limits<float>::quiet_NaN());
    }
    // ContinueRasterEdge looks only at NaN samples, so it follows the marking and comes before
    // FillUncovered gets the rest.
    ContinueRasterEdge(transform, size, heights.data());
    FillUncovered(heights, size);
}

std::unique_ptr<MeshTile> MeshTiler::CreateMeshTile(const TileCoordinate& tile, double longitudeShift) const
{
    std::vector<float> heights;
    ReadTileHeights(tile, heights, longitudeShift);
    return HeightMesh::CreateMeshOverTile(grid_, tile, heights.data(), static_cast<int>(grid_.GetTileSize()),
                                          meshQualityFactor_);
}

}  // namespace ctb
