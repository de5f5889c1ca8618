#pragma once

#include "core/tool/gis/CesiumTerRecords.h"
#include "platform/format/CZKFTInStream.h"

namespace ZKSmartTool {

// Decodes a quantized-mesh-1.0 tile from the stream's position to its end into
// `tile`, which is emptied first. Vertices are placed on `rect` (radians) and
// between the header's height range, which goes to minHeight and maxHeight as
// soon as the header is read. Extensions after the north edge list are ignored.
// False for a tile without vertices or indices and for a truncated or
// inconsistent one (counts beyond the data, indices beyond the vertices); the
// tile is then left empty.
bool ReadQuantizedMesh(ZKSmartFormat::CZKFTInStream& stream, const SZKTLCesiumRect& rect, SZKTLCesiumTerBuffer& tile,
                       float& minHeight, float& maxHeight);

}  // namespace ZKSmartTool
