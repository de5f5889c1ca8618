#pragma once

// How the 3D Tiles and the own tiled-model providers open a tileset of the
// local copy once its fetch ends. A fetched copy that does not read is
// deleted, so that the next opening fetches it again; the project's own
// resources are kept whatever they hold.
#include <memory>
#include <string>

#include <pplx/pplxtasks.h>

#include "core/db/readers/ReadResult.h"
#include "core/tool/gis/CZKTLCesiumTileset.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartDB {

class IZKDBResMgr;

namespace detail {

enum class EUnreadableCopy { drop, keep };

// Waits for the fetch into resPath, then reads the tileset; the fetch's
// failure (a cancelled fetch reads as "cancelled") is the error.
SZKDBReadResult<ZKSmartTool::CZKTLCesiumTileset> OpenTileset(const pplx::task<std::wstring>& fetch, IZKDBResMgr& res,
                                                             const std::wstring& resPath, EUnreadableCopy unreadable);

// Without waiting: a nested tileset into the shared one, under the
// accumulated transform of its owner tile. True when it was read.
pplx::task<bool> OpenNestedTileset(const pplx::task<std::wstring>& fetch, IZKDBResMgr& res,
                                   const std::wstring& resPath,
                                   const ZKIM::GeometryPrimitiveResource::CZKIMTransf& ownerTransf,
                                   std::shared_ptr<ZKSmartTool::CZKTLCesiumTileset> tileset,
                                   EUnreadableCopy unreadable);

}  // namespace detail
}  // namespace ZKSmartDB
