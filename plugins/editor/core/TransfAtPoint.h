#pragma once

#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace Terrix {

// The transform applied about the point: its linear part as in t, moved so
// that the point stays where it is. A gizmo step about the point comes back
// unchanged; a rotation about the origin turns about the point instead.
ZKIM::GeometryPrimitiveResource::CZKIMTransf AdjustTransfAtPoint(
    const ZKIM::GeometryPrimitiveResource::CZKIMPosition& point,
    const ZKIM::GeometryPrimitiveResource::CZKIMTransf& t);

}  // namespace Terrix
