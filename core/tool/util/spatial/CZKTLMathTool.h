#pragma once

#include <cstdint>
#include <vector>

#include "platform/geomodel/CZKIMLineSegment.h"
#include "platform/geomodel/CZKIMPolyline3D.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {

// The point of a polyline nearest to one query point.
struct SZKTLSearchClosest {
    // Segment k joins polyline points k and k + 1.
    int32_t segmentIndex = 0;
    ZKIM::GeometryPrimitiveResource::CZKIMPosition closestPoint;
    // The segment as the index stores it: float or 16-bit precision, so the closest
    // point lies on this segment rather than on the input's.
    ZKIM::GeometryPrimitiveResource::CZKIMLineSegment segment;
};

class CZKTLMathTool {
public:
    CZKTLMathTool() = delete;
    CZKTLMathTool& operator=(const CZKTLMathTool&) { return *this; }
    CZKTLMathTool& operator=(CZKTLMathTool&&) noexcept { return *this; }

    // Appends, per query point in order, the nearest point on the polyline and its
    // segment, found through a spatial index of the segments. False, appending
    // nothing, for a polyline of fewer than 2 points.
    static bool GetClosestPointsOnPolyline3D(
        const ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D& polyline,
        const std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points,
        std::vector<SZKTLSearchClosest>& results);
};

}  // namespace ZKSmartTool
