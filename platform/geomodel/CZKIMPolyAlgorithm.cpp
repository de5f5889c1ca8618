/*
 * Drops z from the polyline points and answers area, orientation, self-contact and ring-to-ring
 * questions on the resulting 2D points. The relation tests rest on segmentDistance, which combines
 * a strict crossing test with end-point distances, and on an even-odd inside test. Area adds the
 * circular segments of bulged spans to the chord polygon, and orientation is just the sign of that
 * area. No state is kept between calls.
 */
#include "platform/geomodel/CZKIMPolyAlgorithm.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZKIM {
namespace ALGORITHM {

using GeometryPrimitiveResource::CZKIMPosition;

namespace {

struct Point2
{
    double x;
    double y;
};

// Twice the signed area of triangle o, a, b: positive when b lies to the left of the ray from o
// through a, zero when the three are in line.
double cross(const Point2& o, const Point2& a, const Point2& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double distance(const Point2& a, const Point2& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

double pointSegmentDistance(const Point2& p, const Point2& a, const Point2& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    // A span of zero length, such as the one spans() makes for a single point, would otherwise
    // divide by zero below.
    if (lengthSquared == 0.0)
        return distance(p, a);
    // t is the foot of the perpendicular as a fraction of the segment, clamped to its ends. For a
    // = (0, 0), b = (4, 0), p = (7, 4), t is 1.75, becomes 1, and the distance to (4, 0) is 5.
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
    return distance(p, Point2{a.x + t * dx, a.y + t * dy});
}

// True only for a proper crossing, where each segment has its ends strictly on opposite sides of
// the other. Touching and collinear overlap give false here; segmentDistance catches them through
// its end-point distances.
bool segmentsCross(const Point2& a, const Point2& b, const Point2& c, const Point2& d)
{
    const double d1 = cross(c, d, a);
    const double d2 = cross(c, d, b);
    const double d3 = cross(a, b, c);
    const double d4 = cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

double segmentDistance(const Point2& a, const Point2& b, const Point2& c, const Point2& d)
{
    if (segmentsCross(a, b, c, d))
        return 0.0;
    // When two segments do not cross, their shortest distance is reached at an end point of one of
    // them, so four point tests are enough.
    return std::min({pointSegmentDistance(a, c, d), pointSegmentDistance(b, c, d), pointSegmentDistance(c, a, b),
                     pointSegmentDistance(d, a, b)});
}

std::vector<Point2> flatPoints(const CZKIMPolyline& poly)
{
    std::vector<Point2> points;
    for (const CZKIMPosition& p : poly.GetPoints())
        points.push_back(Point2{p.GetX(), p.GetY()});
    return points;
}

// Span end points: a polyline of at least three points is a ring; a shorter
// one has only its open spans (a single point is a span of its own).
std::vector<std::pair<Point2, Point2>> spans(const std::vector<Point2>& points, bool asRing)
{
    std::vector<std::pair<Point2, Point2>> result;
    if (points.size() == 1)
        result.emplace_back(points[0], points[0]);
    // An open list has one span fewer than points; the empty case is kept apart because the
    // unsigned size would wrap below zero.
    const std::size_t count = asRing ? points.size() : points.size() - (points.empty() ? 0 : 1);
    for (std::size_t i = 0; i < count; ++i)
        result.emplace_back(points[i], points[(i + 1) % points.size()]);
    return result;
}

// Even-odd rule: counts the ring edges that a ray from p towards +x passes, an odd count meaning
// inside.
bool insideRing(const Point2& p, const std::vector<Point2>& ring)
{
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        // Comparing with > at both ends counts a vertex at the height of the ray for one side
        // only, and lets through no horizontal edge, so the division below has a non-zero divisor.
        if ((ring[i].y > p.y) != (ring[j].y > p.y) &&
            p.x < (ring[j].x - ring[i].x) * (p.y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
            inside = !inside;
    }
    return inside;
}

// Signed area between the chord and the arc of a bulged span.
double bulgeSegmentArea(double chord, double bulge)
{
    const double sweep = 4.0 * std::atan(bulge);
    const double halfSine = std::sin(sweep / 2.0);
    if (halfSine == 0.0)
        return 0.0;
    const double radius = chord / (2.0 * halfSine);
    // The squared radius loses the sign of the bulge, but sweep - sin(sweep) brings it back. A
    // chord of 2 with bulge 1 has sweep pi and radius 1, giving the half disc pi / 2.
    return radius * radius * (sweep - std::sin(sweep)) / 2.0;
}

}  // namespace

bool CZKIMPolyAlgorithm::GetPolylineArea(const CZKIMPolyline& poly, double& area)
{
    const std::vector<Point2> points = flatPoints(poly);
    if (points.size() < 3)
        return false;
    // Bulges turn counter-clockwise about the normal: seen from +z only when it points up.
    const double normalZ = poly.GetNormal().GetZ();
    // A normal lying in the XY plane gives 0, so bulges then add nothing to the area.
    const double bulgeSign = normalZ > 0.0 ? 1.0 : (normalZ < 0.0 ? -1.0 : 0.0);
    double sum = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point2& a = points[i];
        const Point2& b = points[(i + 1) % points.size()];
        // Shoelace term, the signed triangle of the origin and this edge; the four edges of the
        // unit square from the origin give 0 + 0.5 + 0.5 + 0 = 1.
        sum += (a.x * b.y - b.x * a.y) / 2.0;
        const double bulge = poly.GetBulgeAt(static_cast<int>(i));
        // A counter-clockwise arc bows to the right of its chord, which is outwards on a
        // counter-clockwise ring, so its segment is added with its own sign.
        if (bulge != 0.0)
            sum += bulgeSign * bulgeSegmentArea(distance(a, b), bulge);
    }
    area = sum;
    return true;
}

bool CZKIMPolyAlgorithm::IsClockWise(const CZKIMPolyline& poly)
{
    double area = 0.0;
    return GetPolylineArea(poly, area) && area < 0.0;
}

CZKIMPolyline CZKIMPolyAlgorithm::ReversePoly(const CZKIMPolyline& poly)
{
    CZKIMPolyline reversed;
    reversed.SetNormal(poly.GetNormal());
    reversed.SetClosedFlag(poly.GetClosedFlag());
    const int n = poly.CountOfPoint();
    // Span k of the reversed list is span n-2-k of the original walked
    // backwards; the closing span stays the closing span.
    for (int k = 0; k < n; ++k) {
        // With four points the new spans 0, 1, 2 take the bulges of spans 2, 1, 0, and span 3
        // keeps its own. The normal stays as it was, so each bulge must change sign to describe
        // the same arc walked backwards.
        const int originalSpan = (k == n - 1) ? n - 1 : n - 2 - k;
        reversed.AddPoint(poly.GetPointAt(n - 1 - k), -poly.GetBulgeAt(originalSpan));
    }
    return reversed;
}

bool CZKIMPolyAlgorithm::IsPolySelfInter(const CZKIMPolyline& poly)
{
    const std::vector<Point2> points = flatPoints(poly);
    const int spanCount = poly.CountOfSeg();
    auto start = [&](int s) { return points[s]; };
    auto end = [&](int s) { return points[(s + 1) % points.size()]; };
    // Serves as a distance between separate spans and as the sine of the angle between
    // neighbouring ones.
    constexpr double touch = 1e-9;
    for (int i = 0; i < spanCount; ++i) {
        if (distance(start(i), end(i)) == 0.0)
            continue;
        for (int j = i + 1; j < spanCount; ++j) {
            if (distance(start(j), end(j)) == 0.0)
                continue;
            // On a closed polyline the first and last spans share the first point, so they count
            // as neighbours too.
            const bool neighbours = j == i + 1 || (poly.GetClosedFlag() && i == 0 && j == spanCount - 1);
            if (!neighbours) {
                if (segmentDistance(start(i), end(i), start(j), end(j)) <= touch)
                    return true;
                continue;
            }
            // Neighbours meet at their shared point; they intersect only by
            // folding back along each other.
            const Point2 shared = (j == i + 1) ? end(i) : start(i);
            const Point2 farI = (j == i + 1) ? start(i) : end(i);
            const Point2 farJ = (j == i + 1) ? end(j) : start(j);
            const double dot = (farI.x - shared.x) * (farJ.x - shared.x) + (farI.y - shared.y) * (farJ.y - shared.y);
            const double turn = cross(shared, farI, farJ);
            // A positive dot product means the far ends lie on the same side of the shared point.
            // From (0, 0) to (2, 0) and (1, 0) it is 2 with turn 0, a fold; with (-1, 0) it is -2,
            // a straight continuation.
            if (dot > 0.0 && std::fabs(turn) <= touch * distance(shared, farI) * distance(shared, farJ))
                return true;
        }
    }
    return false;
}

int CZKIMPolyAlgorithm::CheckPolyPolyRel(const CZKIMPolyline& a, const CZKIMPolyline& b, double tol)
{
    const std::vector<Point2> pa = flatPoints(a);
    const std::vector<Point2> pb = flatPoints(b);
    if (pa.empty() || pb.empty())
        return eZKIMPolyUnrelated;
    const bool aRing = pa.size() >= 3;
    const bool bRing = pb.size() >= 3;
    // Contact must be ruled out first: only when no spans come within tol does a single vertex
    // settle on which side of a ring the whole other polyline lies.
    for (const auto& [a0, a1] : spans(pa, aRing))
        for (const auto& [b0, b1] : spans(pb, bRing))
            if (segmentDistance(a0, a1, b0, b1) <= tol)
                return eZKIMPolyCross;
    if (bRing && insideRing(pa[0], pb))
        return eZKIMPolyInside;
    if (aRing && insideRing(pb[0], pa))
        return eZKIMPolyContain;
    return eZKIMPolyUnrelated;
}

}  // namespace ALGORITHM
}  // namespace ZKIM
