#pragma once

// What the 3D Tiles provider and the own tiled-model provider share of their
// selection: the accumulated tile transform, the screen-space error test, the
// up-axis correction of tile contents and the load of a nested tileset.
#include <memory>
#include <string>

#include <pplx/pplxtasks.h>

#include "core/tool/geometry/CameraRecords.h"
#include "core/tool/gis/CZKTLCesiumTileset.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartDB {

// The tile's own transform followed by those of its parents, up to the root
// of the tileset that holds it; the root of a nested tileset carries the
// transform of the tile that refers to it.
ZKIM::GeometryPrimitiveResource::CZKIMTransf GetTileTransf(const ZKSmartTool::CZKTLCesiumTile& tile);

// True when the tile, whose box in scene coordinates is given, is fine enough
// for the view: its geometric error in pixels at the box centre stays within
// 2, 4, 8 or 16 pixels as one pixel covers up to 0.2, 2, 20 or more scene
// units there. viewHeight is in pixels. A camera on the box centre refines
// every tile with an error; no view height or field of view refines none.
bool CheckGeoError(const ZKSmartPyramid::SZKTLCamera& camera, double viewHeight,
                   const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box,
                   const ZKSmartTool::CZKTLCesiumTile& tile);

// The transform of a tile's content: the tile transform, after the turn that
// undoes the reader's Y-up to Z-up conversion when the tileset says its
// glTF is Z-up already.
ZKIM::GeometryPrimitiveResource::CZKIMTransf GetContentTransf(const ZKSmartTool::CZKTLCesiumTile& tile,
                                                             const ZKIM::GeometryPrimitiveResource::CZKIMTransf& tileTransf);

// True for content that is itself a tileset: the extension ".json" in any case.
bool IsTilesetContent(const std::wstring& path);

// The load of a nested tileset: the task yields whether the file was read.
struct SZKDBSubTilesetLoad
{
    pplx::task<bool> task;
    std::shared_ptr<ZKSmartTool::CZKTLCesiumTileset> tileset;

    // Completed or cancelled.
    bool IsFinished() const { return task.is_done(); }
    // Finished with the tileset read.
    bool IsLoaded() const;
};

// Reads a fetched nested tileset under the accumulated transform of its owner
// tile. A root with a transform of its own keeps it, followed by the owner's.
bool LoadNestedTileset(ZKSmartTool::CZKTLCesiumTileset& tileset, const std::wstring& absPath,
                       const ZKIM::GeometryPrimitiveResource::CZKIMTransf& ownerTransf);

}  // namespace ZKSmartDB
