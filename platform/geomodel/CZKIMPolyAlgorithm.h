#pragma once

#include "platform/geomodel/CZKIMPolyline.h"

namespace ZKIM {
namespace ALGORITHM {

using GeometryPrimitiveResource::CZKIMPolyline;

// Relations of CheckPolyPolyRel.
enum EZKIMPolyRel
{
    eZKIMPolyUnrelated = 0,
    eZKIMPolyCross = 1,   // their spans meet or cross
    eZKIMPolyInside = 2,  // the first lies inside the second
    eZKIMPolyContain = 3, // the second lies inside the first
};

// Polygon tests in the XY plane (points projected along z). A polyline of at
// least three points counts as a ring, closed back to its first point, where
// an area or an inside is asked for; arcs of bulged spans count as their chords
// except in GetPolylineArea.
class CZKIMPolyAlgorithm
{
public:
    // Signed area of the ring seen from +z (counter-clockwise positive),
    // bulged spans included. False with fewer than three points.
    static bool GetPolylineArea(const CZKIMPolyline& poly, double& area);
    // True when the ring runs clockwise seen from +z; false for a ring without area.
    static bool IsClockWise(const CZKIMPolyline& poly);
    // The same points in reverse order, bulges reversed with them.
    static CZKIMPolyline ReversePoly(const CZKIMPolyline& poly);
    // True when two spans that are not neighbours meet, or two neighbours fold
    // back over each other (the closing span counts when the polyline is closed).
    static bool IsPolySelfInter(const CZKIMPolyline& poly);
    // EZKIMPolyRel of a and b, distances within tol.
    static int CheckPolyPolyRel(const CZKIMPolyline& a, const CZKIMPolyline& b, double tol);
};

}  // namespace ALGORITHM
}  // namespace ZKIM
