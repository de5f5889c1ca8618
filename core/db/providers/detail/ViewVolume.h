#pragma once

// Whether a tile lies in the view: the streaming providers select in the
// project's frame, the view volume is in the engine's.
#include "core/tool/geometry/CameraRecords.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartDB::detail {

// True when the box, placed by the project transform, meets the volume.
bool BoxInView(const ZKSmartTool::SZKTLFrustum& frustum, const ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box,
               const ZKIM::GeometryPrimitiveResource::CZKIMTransf& placement);

}  // namespace ZKSmartDB::detail
