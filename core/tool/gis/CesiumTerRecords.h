#pragma once

#include <cstdint>
#include <vector>

#include "platform/zkg/SZKLGZkgGeoTrangle.h"

namespace ZKSmartTool {

// A terrain tile key; terrain rows count from the south.
struct SZKTLCesiumTileKey
{
    std::int32_t level = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A rectangle in radians (geographic) or Web Mercator metres (projected); the
// period is the longitude wrap of a rectangle crossing the antimeridian.
struct SZKTLCesiumRect
{
    double east = 0;
    double west = 0;
    double north = 0;
    double south = 0;
    double width = 0;
    double height = 0;
    double period = 0;
};

// A decoded terrain tile: the triangle set (positions as longitude and latitude
// in radians and height in metres, one texture coordinate per position; the
// further per-vertex arrays stay empty), then the vertex indices on each edge.
struct SZKTLCesiumTerBuffer : ZKSmartZkg::SZKLGZkgGeoTrangle
{
    std::vector<std::int32_t> westIndices;
    std::vector<std::int32_t> southIndices;
    std::vector<std::int32_t> eastIndices;
    std::vector<std::int32_t> northIndices;
};

}  // namespace ZKSmartTool
