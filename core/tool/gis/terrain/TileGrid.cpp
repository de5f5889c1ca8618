/*
 * Converts between coordinates and the tiles of a quadtree grid. Both directions rest on
 * Resolution and on shifts of half the extent, which move an extent centred on zero so that it
 * starts at zero.
 */
#include "core/tool/gis/terrain/TileGrid.h"

#include <algorithm>
#include <cmath>

namespace ctb {

TileGrid::TileGrid(std::uint32_t tileSize, const Bounds<double>& extent, int epsgCode, float zoomFactor)
    : tileSize_(tileSize),
      extent_(extent),
      epsgCode_(epsgCode),
      initialResolution_(extent.GetWidth() * 0.5 / tileSize),
      xOriginShift_(extent.GetWidth() * 0.5),
      yOriginShift_(extent.GetHeight() * 0.5),
      zoomFactor_(zoomFactor)
{
}

TileGrid TileGrid::GlobalGeodetic()
{
    // Half of 360 degrees over 65 pixels makes a level 0 tile 180 degrees wide, so two tiles cover
    // the globe.
    return TileGrid(65, Bounds<double>(-180, -90, 180, 90), 4326, 2.0f);
}

double TileGrid::Resolution(std::uint16_t level) const
{
    return initialResolution_ / std::pow(zoomFactor_, level);
}

Bounds<double> TileGrid::TileBounds(const TileCoordinate& tile) const
{
    // At level 1 of the geodetic grid the span is 90, so tile x 3, y 1 covers 90 to 180 east and 0
    // to 90 north.
    const double span = tileSize_ * Resolution(tile.zoom);
    return Bounds<double>(tile.x * span - xOriginShift_, tile.y * span - yOriginShift_,
                          (tile.x + 1) * span - xOriginShift_, (tile.y + 1) * span - yOriginShift_);
}

std::uint32_t TileGrid::TileIndex(double coordinate, std::uint16_t level, Axis axis) const
{
    const double shift = axis == Axis::X ? xOriginShift_ : yOriginShift_;
    const double pixel = std::trunc((shift + coordinate) / Resolution(level));
    // Coordinates west or south of the extent belong to the first tile, those
    // on or past its east or north edge to the last.
    if (!(pixel > 0))
        return 0;
    const double span = tileSize_ * Resolution(level);
    // Rounding absorbs floating-point error in the division.
    const double tiles = std::round((axis == Axis::X ? extent_.GetWidth() : extent_.GetHeight()) / span);
    const double last = std::max(tiles - 1.0, 0.0);
    return static_cast<std::uint32_t>(std::min(std::floor(pixel / tileSize_), last));
}

}  // namespace ctb
