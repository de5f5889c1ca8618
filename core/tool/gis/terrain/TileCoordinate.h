#pragma once

#include <cstdint>

namespace ctb {

// A quadtree tile; rows count from the south.
struct TileCoordinate
{
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint16_t zoom = 0;

    TileCoordinate() = default;
    TileCoordinate(std::uint16_t zoomLevel, std::uint32_t xIndex, std::uint32_t yIndex)
        : x(xIndex), y(yIndex), zoom(zoomLevel)
    {
    }

    // Tiles compare by column and row only; the zoom is not compared.
    bool operator==(const TileCoordinate& other) const { return x == other.x && y == other.y; }
    bool operator!=(const TileCoordinate& other) const { return !(*this == other); }
};

}  // namespace ctb
