#pragma once

// What the streaming providers do alike with the holes the editor places:
// the footprint ring made closed and counter-clockwise, and a hole's fields
// in the "holeInfos" elements of the saved form.
#include <vector>

#include "core/tool/geometry/PyramidRecords.h"
#include "core/tool/util/CZKTLJson.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDB {

// Appends the first point when the ring is open; a clockwise ring is reversed.
void MakeCounterClockwiseRing(std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& ring);

// "guid", "border", "bottom", "height" and "matrix" (the transform as a
// transposed 4 x 4 matrix, row by row).
void WriteHoleJson(const ZKSmartFormat::SZKFTGuid& guid, const ZKSmartPyramid::SZKTLHoleInfo& info,
                   ZKSmartTool::CZKTLJson& element);
// The same keys read back; a "matrix" that is not 16 numbers leaves the identity.
void ReadHoleJson(const ZKSmartTool::CZKTLJson& element, ZKSmartFormat::SZKFTGuid& guid,
                  ZKSmartPyramid::SZKTLHoleInfo& info);

}  // namespace ZKSmartDB
