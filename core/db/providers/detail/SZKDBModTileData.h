#pragma once

// The private state of one terrain and map tile.
#include <atomic>
#include <mutex>
#include <set>

#include "core/tool/gis/CesiumTerRecords.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartTool {
class IZKTLCesiumTer;
}

namespace ZKSmartDB {

class CZKDBModTileProvider;

// A map tile of a level the map service does not have: left out, not failed.
constexpr const wchar_t* kNoLevelText = L"no level";

struct SZKDBModTileData
{
    // Rows counted from the north.
    ZKSmartTool::SZKTLCesiumTileKey key;
    CZKDBModTileProvider* provider = nullptr;
    // Null for a map-only tile; owned by the provider's terrain manager.
    ZKSmartTool::IZKTLCesiumTer* terrain = nullptr;
    // The provider's holes that cross the tile; changed by the provider and
    // read by the draw manager's thread.
    std::set<ZKSmartFormat::SZKFTGuid> holes;
    mutable std::mutex holeMutex;
    // Set by the show data's thread, read by the provider's.
    std::atomic<bool> lacksImagery{false};
};

}  // namespace ZKSmartDB
