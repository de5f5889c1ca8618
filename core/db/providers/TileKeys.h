#pragma once

// Tile keys of the terrain and map tile provider: {level, x, y}, ordered by
// level, then x, then y, each compared as an unsigned 32-bit number.
#include <cstdint>

#include "core/tool/gis/CesiumTerRecords.h"

namespace ZKSmartDB {

struct SZKDBTileKeyLess
{
    bool operator()(const ZKSmartTool::SZKTLCesiumTileKey& a, const ZKSmartTool::SZKTLCesiumTileKey& b) const
    {
        const auto u = [](std::int32_t value) { return static_cast<std::uint32_t>(value); };
        if (a.level != b.level)
            return u(a.level) < u(b.level);
        if (a.x != b.x)
            return u(a.x) < u(b.x);
        return u(a.y) < u(b.y);
    }
};

inline bool SameTileKey(const ZKSmartTool::SZKTLCesiumTileKey& a, const ZKSmartTool::SZKTLCesiumTileKey& b)
{
    return a.level == b.level && a.x == b.x && a.y == b.y;
}

}  // namespace ZKSmartDB
