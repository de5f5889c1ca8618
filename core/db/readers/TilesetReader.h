#pragma once

// A 3D Tiles "tileset.json" of a local copy, as the 3D Tiles and the own
// tiled-model providers open it.
#include <string>

#include "core/db/readers/ReadResult.h"
#include "core/tool/gis/CZKTLCesiumTileset.h"

namespace ZKSmartDB {

// An error when the file is no tileset (its root tile needs a bounding
// volume); an asset version other than "1.0" and "1.1" is a warning.
SZKDBReadResult<ZKSmartTool::CZKTLCesiumTileset> ReadTilesetFile(const std::wstring& absPath);

}  // namespace ZKSmartDB
