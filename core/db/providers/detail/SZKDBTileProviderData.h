#pragma once

// The private state of a terrain and map tile provider.
#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <pplx/pplxtasks.h>

#include "core/db/base/CZKDBBoxIndex.h"
#include "core/db/readers/SZKDBTileMatrixSet.h"
#include "core/db/providers/detail/TileHoleRecords.h"
#include "core/db/providers/TileKeys.h"
#include "core/db/providers/detail/FetchDeadline.h"
#include "core/db/providers/detail/HoleMap.h"
#include "core/db/providers/detail/ProviderFetch.h"
#include "core/db/providers/detail/RetryBackoff.h"
#include "core/tool/geometry/CameraRecords.h"
#include "core/tool/gis/terrain/IZKTLCesiumTerMgr.h"

namespace ZKSmartDB {

class CZKDBAss;
class ProjInternal;

// A tile the selection has visited. The boxes are taken once, before the
// tile's show data starts loading its terrain tile (which grows that tile's
// own box on the loading thread).
struct SZKDBTileEntry
{
    // Null while the children replace the tile.
    CZKDBAss* ass = nullptr;
    // The show-data task not yet handed to the update manager.
    std::shared_ptr<pplx::task<std::wstring>> task;
    // Builds that failed or went without their imagery, in a row.
    detail::CRetryBackoff retry;
    // The last build went without its imagery, in that pass.
    bool awaitsImagery = false;
    std::uint64_t failedAt = 0;
    // The camera pass that last walked the tile.
    std::uint64_t visitedAt = 0;
    // The tile index's version when no deeper tile under this one was left to
    // remove or to wait for; the index has not been searched for it since.
    std::uint64_t settledAt = std::numeric_limits<std::uint64_t>::max();
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox projBox;
    // Scene coordinates.
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox terBox;
};

// Fetches of cache files in flight, by relative path; shared with the
// continuations that end them, which may run after the provider is gone.
struct SZKDBFetchTable
{
    struct SFetch
    {
        std::uint64_t id = 0;
        pplx::task<std::wstring> task;
    };
    std::mutex mutex;
    std::map<std::wstring, SFetch> fetches;
    std::uint64_t nextId = 1;
};

// Threads: the provider's own thread (the user interface, and the update
// manager's while it registers the provider) reads the services and changes
// the holes; the camera thread selects the tiles; the tiles' task threads read
// the published settings. The services are read again only while the
// provider gets no camera update and no tile task runs.
struct SZKDBTileProviderData
{
    using Key = ZKSmartTool::SZKTLCesiumTileKey;
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;

    ProjInternal* proj = nullptr;
    // The record the services are read into.
    SZKDBTileMatrixSet matrixSet;
    bool flatTerrain = false;
    std::wstring terUrl;
    std::unique_ptr<ZKSmartTool::IZKTLCesiumTerMgr> terMgr;
    std::map<Key, ZKSmartTool::IZKTLCesiumTer*, SZKDBTileKeyLess> terTiles;
    CZKIMBoundingBox allBox;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition mapCenter;
    std::map<Key, SZKDBTileEntry, SZKDBTileKeyLess> tiles;
    // Camera passes so far, the clock of the retries.
    std::uint64_t pass = 0;
    // While tiles go without imagery, one of them is built again by this pass
    // whatever its own wait; when one gets its imagery back, in this pass, the
    // others follow at once.
    std::uint64_t imageryProbeDue = 0;
    std::uint64_t imageryBackAt = 0;
    // The view volume of the current pass, in the engine's frame.
    ZKSmartTool::SZKTLFrustum frustum;
    std::shared_ptr<detail::CFetchDeadline> deadline = std::make_shared<detail::CFetchDeadline>();
    std::shared_ptr<detail::CProviderFetch> fetch = std::make_shared<detail::CProviderFetch>();
    // Of the last reading of the map service.
    SZKDBReadReport readReport;
    // Its index under the mutex.
    detail::CHoleMap<SZKDBTileHoleRecord> holes;
    std::map<ZKSmartFormat::SZKFTGuid, SZKDBHoleWallState> walls;
    // Replaced tiles whose assembly is leaving the scene; handed over for
    // deletion once it has left.
    std::map<Key, CZKDBAss*, SZKDBTileKeyLess> replaced;
    // Guards the tile map's insertions and erasures, both indexes and the
    // replaced map; never held while taking another of these locks.
    std::mutex mutex;
    // Scene-coordinate boxes of the live tile assemblies.
    CZKDBBoxIndex<CZKDBAss> tileIndex;

    // Guards what the tiles read: the published map service, the flat switch,
    // the terrain URL and the area.
    mutable std::mutex settingsMutex;
    std::shared_ptr<const SZKDBTileMatrixSet> published;
    // The published record a camera pass works with.
    std::shared_ptr<const SZKDBTileMatrixSet> passSet;
    // Guards the wall map.
    std::mutex wallMutex;
    std::shared_ptr<SZKDBFetchTable> fetchTable = std::make_shared<SZKDBFetchTable>();
};

}  // namespace ZKSmartDB
