#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ZKSmartTool {

// The available tiles of one level: inclusive columns and rows, rows counted
// from the south. Empty until widened by a first tile.
struct SZKTLCesiumTerRange
{
    std::int32_t startX = std::numeric_limits<std::int32_t>::max();
    std::int32_t startY = std::numeric_limits<std::int32_t>::max();
    std::int32_t endX = std::numeric_limits<std::int32_t>::min();
    std::int32_t endY = std::numeric_limits<std::int32_t>::min();

    bool IsEmpty() const { return endX < startX; }
    bool Contains(std::int64_t x, std::int64_t y) const
    {
        return startX <= x && x <= endX && startY <= y && y <= endY;
    }
    void Widen(std::int32_t x, std::int32_t y)
    {
        startX = std::min(startX, x);
        startY = std::min(startY, y);
        endX = std::max(endX, x);
        endY = std::max(endY, y);
    }
};

}  // namespace ZKSmartTool
