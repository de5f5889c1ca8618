#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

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

// The available tiles of one level: one range, or more where the tiles lie
// apart, as on both sides of the antimeridian.
using SZKTLCesiumTerRanges = std::vector<SZKTLCesiumTerRange>;

inline bool RangesContain(const SZKTLCesiumTerRanges& ranges, std::int64_t x, std::int64_t y)
{
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const SZKTLCesiumTerRange& range) { return range.Contains(x, y); });
}

}  // namespace ZKSmartTool
