#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "core/db/base/CZKDBBoxIndex.h"
#include "core/db/providers/TileBorderRecords.h"
#include "core/db/providers/detail/FetchDeadline.h"
#include "core/db/providers/detail/HoleMap.h"
#include "core/db/providers/detail/ProviderFetch.h"
#include "core/db/providers/detail/TileTree.h"
#include "core/tool/gis/CZKTLCesiumTileset.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartDB {

class CZKDBAss;
class ProjInternal;

// The state of a 3D Tiles provider. The tile tree is used by one thread at a
// time (the camera pass, or a caller that took the provider out of the update
// manager's camera set first); the mutex guards the three indexes and the GUID
// sets of the tile objects; the border and hole maps belong to the editor
// thread and to the tileset read.
struct SZKDB3DTileProviderData
{
    ZKSmartTool::CZKTLCesiumTileset tileset;
    std::wstring baseUrl;
    // Geographic points unless flatten3DTiles.
    std::map<ZKSmartFormat::SZKFTGuid, SZKDBBorderInfoWrapper> storedBorders;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition centreMapPt;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition projCentre;
    double length = 0.0;
    double width = 0.0;
    ProjInternal* proj = nullptr;
    detail::CTileTree tree;
    std::mutex mutex;
    // Scene coordinates.
    std::map<ZKSmartFormat::SZKFTGuid, SZKDBBorderInfoWrapper> liveBorders;
    CZKDBBoxIndex<SZKDBBorderInfoWrapper> borderIndex;
    CZKDBBoxIndex<CZKDBAss> tileIndex;
    // Its index under the mutex.
    detail::CHoleMap<SZKDB3DTileHoleRecord> holes;
    bool flatten3DTiles = false;
    std::shared_ptr<detail::CFetchDeadline> deadline = std::make_shared<detail::CFetchDeadline>();
    std::shared_ptr<detail::CProviderFetch> fetch = std::make_shared<detail::CProviderFetch>();
    // Contents of children fetched while their parent builds, used by the camera pass.
    std::vector<pplx::task<std::wstring>> prefetches;
    SZKDBReadReport readReport;
};

}  // namespace ZKSmartDB
