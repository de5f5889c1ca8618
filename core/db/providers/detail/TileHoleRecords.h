#pragma once

// The holes a terrain and map tile provider cuts into its tiles, and when
// their walls were last asked to be rebuilt.
#include <cstdint>
#include <set>
#include <string>

#include "core/db/providers/TileKeys.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDB {

struct SZKDBTileHoleRecord
{
    ZKSmartFormat::SZKFTGuid guid;
    // The footprint is closed and counter-clockwise when the hole was added in code.
    ZKSmartPyramid::SZKTLHoleInfo info;
    bool haveWall = false;
    // Relative to the resource root; empty without a wall image.
    std::wstring wallImage;
};

struct SZKDBHoleWallState
{
    // The finest tile level whose tiles asked for the walls.
    std::uint32_t level = 0;
    std::set<ZKSmartTool::SZKTLCesiumTileKey, SZKDBTileKeyLess> keys;
};

}  // namespace ZKSmartDB
