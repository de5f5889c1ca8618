#pragma once

#include <vector>

#include "platform/geomodel/CZKIMBoundArc.h"
#include "platform/geomodel/CZKIMCurve.h"
#include "platform/geomodel/CZKIMLineSegment.h"
#include "platform/geomodel/CZKIMPolyline.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKIM {
namespace ALGORITHM {

using GeometryPrimitiveResource::CZKIMBoundArc;
using GeometryPrimitiveResource::CZKIMCurve;
using GeometryPrimitiveResource::CZKIMLineSegment;
using GeometryPrimitiveResource::CZKIMPolyline;
using GeometryPrimitiveResource::CZKIMPosition;
using GeometryPrimitiveResource::CZKIMVector;

class CZKIMCurveAlgorithm
{
public:
    // Appends points along the arc, start and end included, at most 10 degrees
    // apart. An empty arc appends nothing and gives false.
    static bool BreakArcToPtVec(const CZKIMBoundArc& arc, std::vector<CZKIMPosition>& points);
    // Appends the points of any curve: a polyline's arcs broken as above, a
    // closed curve ending with its first point again.
    static bool BreakCurveToPtVec(const CZKIMCurve& curve, std::vector<CZKIMPosition>& points);

    // Rectangle around a segment in the plane of normal: sideOffset to each
    // side, endOffset beyond each end, counter-clockwise about the normal,
    // replacing the points of frame (closed). False for a zero-length segment
    // or one along the normal.
    static bool GetFrameLineLineSeg(const CZKIMLineSegment& segment, double sideOffset, double endOffset,
                                    CZKIMPolyline& frame, const CZKIMVector& normal);

    // Closest point of a curve to p. False for a curve without points.
    static bool GetClosePtOnCurve(const CZKIMPosition& p, const CZKIMCurve& curve, CZKIMPosition& closest);
    // Closest point with the ends of a line segment extended: 0 none, 1 beyond
    // the begin point, 2 beyond the end point, 3 both. Other curves ignore the
    // extension; a curve without points gives p itself.
    static CZKIMPosition GetClosePtOnCurveByEx(const CZKIMPosition& p, const CZKIMCurve& curve, int extension);

    // True when the two segments come within tol of each other; point is the
    // middle of their closest points.
    static bool IntersectTwoSeg(const CZKIMLineSegment& a, const CZKIMLineSegment& b, CZKIMPosition& point,
                                double tol);
    static bool IntersectTwoSeg(const CZKIMLineSegment& a, const CZKIMLineSegment& b, CZKIMPosition& point);
};

}  // namespace ALGORITHM
}  // namespace ZKIM
