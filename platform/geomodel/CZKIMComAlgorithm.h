#pragma once

#include "platform/geomodel/CZKIMPlane.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMVector.h"

namespace ZKIM {
namespace ALGORITHM {

using GeometryPrimitiveResource::CZKIMPlane;
using GeometryPrimitiveResource::CZKIMPosition;
using GeometryPrimitiveResource::CZKIMVector;

class CZKIMComAlgorithm
{
public:
    // Centre of the arc of a bulged span from start to end (bulge = tan(sweep/4),
    // counter-clockwise about normal when positive). False, leaving centre
    // unchanged, when there is no arc: zero bulge, coincident ends, or a normal
    // along the chord.
    static bool CalCenter(const CZKIMPosition& start, const CZKIMPosition& end, const CZKIMVector& normal,
                          double bulge, CZKIMPosition& centre);
    // True when the three points span a plane: the third lies farther than tol
    // from the line through the other two (tested for the longest edge).
    static bool GetValidPlane(const CZKIMPosition& p0, const CZKIMPosition& p1, const CZKIMPosition& p2, double tol);
    // As above, also giving the plane through p0 with normal (p1-p0) x (p2-p0).
    static bool GetValidPlane(const CZKIMPosition& p0, const CZKIMPosition& p1, const CZKIMPosition& p2, double tol,
                              CZKIMPlane& plane);

    static double DegreesToRadians(double degrees);
    static double RadiansToDegrees(double radians);
};

}  // namespace ALGORITHM
}  // namespace ZKIM
