#pragma once

#include <cstdint>

#include "core/tool/gis/terrain/TileCoordinate.h"
#include "core/tool/gis/terrain/chunk/Bounds.h"

namespace ctb {

// A quadtree tiling of a rectangular extent: level 0 has two tiles side by side
// when the extent is twice as wide as high, each level halves the resolution.
class TileGrid
{
public:
    enum class Axis { X, Y };

    // Initial resolution is half the extent's width over the tile size; the
    // origin shifts are half the extent's width and height.
    // `epsgCode` names the grid's reference system, its axes easting (longitude) first.
    TileGrid(std::uint32_t tileSize, const Bounds<double>& extent, int epsgCode, float zoomFactor = 2.0f);

    // The geodetic grid of the terrain: 65-pixel tiles over (-180, -90, 180, 90) in EPSG:4326.
    static TileGrid GlobalGeodetic();

    std::uint32_t GetTileSize() const { return tileSize_; }
    const Bounds<double>& GetExtent() const { return extent_; }
    int GetEpsgCode() const { return epsgCode_; }
    double GetInitialResolution() const { return initialResolution_; }
    float GetZoomFactor() const { return zoomFactor_; }

    // Grid units per pixel at a level.
    double Resolution(std::uint16_t level) const;
    Bounds<double> TileBounds(const TileCoordinate& tile) const;
    // Column (X) or row (Y) of the tile holding a coordinate at a level, clamped
    // to the tiles of the extent.
    std::uint32_t TileIndex(double coordinate, std::uint16_t level, Axis axis) const;

private:
    std::uint32_t tileSize_;
    Bounds<double> extent_;
    int epsgCode_;
    double initialResolution_;
    double xOriginShift_;
    double yOriginShift_;
    float zoomFactor_;
};

}  // namespace ctb
