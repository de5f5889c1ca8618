/*
 * Turns curves into point lists, frames segments, and finds closest points and meeting points. The
 * curve type tag selects the cast in each switch, and a polyline is handled span by span through
 * the same arc and segment code. Closest-point queries rest on two helpers, one projecting onto a
 * line and one onto an arc's plane. The functions keep no state; results go to the caller's output
 * arguments, and the breaking functions append to what is already there.
 */
#include "platform/geomodel/CZKIMCurveAlgorithm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/geomodel/CZKIMGeoModelConfig.h"
#include "platform/geomodel/CZKIMPolyline3D.h"

namespace ZKIM {
namespace ALGORITHM {

using GeometryPrimitiveResource::CZKIMPolyline3D;
using GeometryPrimitiveResource::eZKIMBoundArc;
using GeometryPrimitiveResource::eZKIMLineSegment;
using GeometryPrimitiveResource::eZKIMPolyline;
using GeometryPrimitiveResource::eZKIMPolyline3D;

namespace {

constexpr double maxArcStep = M_PI / 18.0;

// Closest point of the segment's line to p, with the parameter t (0 at the
// begin point, 1 at the end) limited to [low, high].
CZKIMPosition closestOnLine(const CZKIMPosition& p, const CZKIMLineSegment& segment, double low, double high)
{
    const CZKIMVector d = segment.GetEndPoint() - segment.GetBeginPoint();
    const double lengthSquared = d % d;
    // A segment without length would divide by zero below, so its one point is the answer.
    if (lengthSquared == 0.0)
        return segment.GetBeginPoint();
    // For a segment from (0,0,0) to (10,0,0) and p = (12,3,0), t is 1.2. Limits 0 and 1 give the
    // end point; an infinite upper limit gives (12,0,0).
    const double t = std::clamp(((p - segment.GetBeginPoint()) % d) / lengthSquared, low, high);
    return segment.GetBeginPoint() + d * t;
}

CZKIMPosition closestOnArc(const CZKIMPosition& p, const CZKIMBoundArc& arc)
{
    const CZKIMVector radial = arc.GetStartPoint() - arc.GetCenter();
    const CZKIMVector toPoint = p - arc.GetCenter();
    // Removing the part along the unit normal drops p into the arc's plane. A point on the axis
    // leaves nothing, and as the whole arc is then equally far, the start point serves.
    const CZKIMVector inPlane = toPoint - arc.GetNormal() * (toPoint % arc.GetNormal());
    if (inPlane.len() == 0.0)
        return arc.GetStartPoint();
    const double angle = radial.GetRotateAngle(inPlane, arc.GetNormal());
    if (angle <= arc.GetSweepAngle())
        return arc.GetPointAtAngle(angle);
    // The direction to p falls in the gap the arc leaves open, so the nearer end is closest; a tie
    // goes to the start.
    const CZKIMPosition end = arc.GetEndPoint();
    return p.DistToPt(arc.GetStartPoint()) <= p.DistToPt(end) ? arc.GetStartPoint() : end;
}

// Keeps the candidate when it is closer than the best so far.
void keepCloser(const CZKIMPosition& p, const CZKIMPosition& candidate, CZKIMPosition& best, double& bestDistance)
{
    const double distance = p.DistToPt(candidate);
    // The strict comparison keeps the earlier candidate on a tie, such as a corner shared by two
    // spans.
    if (distance < bestDistance) {
        bestDistance = distance;
        best = candidate;
    }
}

}  // namespace

bool CZKIMCurveAlgorithm::BreakArcToPtVec(const CZKIMBoundArc& arc, std::vector<CZKIMPosition>& points)
{
    if (arc.IsEmpty())
        return false;
    // The small deduction stops rounding from adding a span when the sweep is an exact multiple of
    // the step: 90 degrees stays at 9 spans. The minimum of 1 covers tiny sweeps and keeps the
    // division by spans valid. A sweep of 25 degrees gives 3 spans and 4 points.
    const int spans = std::max(1, static_cast<int>(std::ceil(arc.GetSweepAngle() / maxArcStep - 1e-9)));
    for (int k = 0; k <= spans; ++k)
        points.push_back(arc.GetPointAtAngle(arc.GetSweepAngle() * k / spans));
    return true;
}

bool CZKIMCurveAlgorithm::BreakCurveToPtVec(const CZKIMCurve& curve, std::vector<CZKIMPosition>& points)
{
    // Success is judged by growth of the list, so points the caller already had do not count, and
    // the result of BreakArcToPtVec can be ignored below.
    const std::size_t before = points.size();
    switch (curve.GetCurveType()) {
    case eZKIMLineSegment: {
        const auto& segment = static_cast<const CZKIMLineSegment&>(curve);
        points.push_back(segment.GetBeginPoint());
        points.push_back(segment.GetEndPoint());
        break;
    }
    case eZKIMBoundArc:
        BreakArcToPtVec(static_cast<const CZKIMBoundArc&>(curve), points);
        break;
    case eZKIMPolyline3D: {
        const auto& poly = static_cast<const CZKIMPolyline3D&>(curve);
        points.insert(points.end(), poly.GetPoints().begin(), poly.GetPoints().end());
        if (poly.GetClosedFlag() && poly.CountOfPoint() > 1)
            points.push_back(poly.GetPoints().front());
        break;
    }
    case eZKIMPolyline: {
        const auto& poly = static_cast<const CZKIMPolyline&>(curve);
        if (poly.CountOfPoint() == 1)
            points.push_back(poly.GetPoints().front());
        for (int span = 0; span < poly.CountOfSeg(); ++span) {
            const std::unique_ptr<CZKIMCurve> piece = poly.GetCurveByIndex(span);
            const CZKIMBoundArc* arc = CZKIMBoundArc::cast(piece.get());
            // Each span adds its points without its end, or corners would appear twice. A span
            // that is not an arc must be a line segment, because the cast result is used without a
            // null test. The empty test protects pop_back.
            std::vector<CZKIMPosition> spanPoints;
            if (arc)
                BreakArcToPtVec(*arc, spanPoints);
            else
                spanPoints.push_back(CZKIMLineSegment::cast(piece.get())->GetBeginPoint());
            // The next span supplies the shared end point.
            if (arc && !spanPoints.empty())
                spanPoints.pop_back();
            points.insert(points.end(), spanPoints.begin(), spanPoints.end());
        }
        // No span added the final end point, so it is taken from the stored vertices. A closed
        // square gives 4 begin points plus the first again, 5 in all.
        if (poly.CountOfPoint() > 1)
            points.push_back(poly.GetClosedFlag() ? poly.GetPoints().front() : poly.GetPoints().back());
        break;
    }
    }
    return points.size() > before;
}

bool CZKIMCurveAlgorithm::GetFrameLineLineSeg(const CZKIMLineSegment& segment, double sideOffset, double endOffset,
                                              CZKIMPolyline& frame, const CZKIMVector& normal)
{
    // Both directions are checked before Clearup, so a failure leaves the frame as it was. A
    // segment from (0,0,0) to (10,0,0) with normal z, sideOffset 1 and endOffset 2 gives (-2,-1),
    // (12,-1), (12,1), (-2,1).
    const CZKIMVector along = (segment.GetEndPoint() - segment.GetBeginPoint()).normalise();
    const CZKIMVector left = (normal * along).normalise();
    if (along == CZKIMVector() || left == CZKIMVector())
        return false;
    const CZKIMPosition back = segment.GetBeginPoint() - along * endOffset;
    const CZKIMPosition front = segment.GetEndPoint() + along * endOffset;
    frame.Clearup();
    frame.AddPoint(back - left * sideOffset);
    frame.AddPoint(front - left * sideOffset);
    frame.AddPoint(front + left * sideOffset);
    frame.AddPoint(back + left * sideOffset);
    frame.SetClosedFlag(true);
    frame.SetNormal(normal);
    return true;
}

bool CZKIMCurveAlgorithm::GetClosePtOnCurve(const CZKIMPosition& p, const CZKIMCurve& curve, CZKIMPosition& closest)
{
    switch (curve.GetCurveType()) {
    case eZKIMLineSegment:
        closest = closestOnLine(p, static_cast<const CZKIMLineSegment&>(curve), 0.0, 1.0);
        return true;
    case eZKIMBoundArc:
        closest = closestOnArc(p, static_cast<const CZKIMBoundArc&>(curve));
        return true;
    case eZKIMPolyline3D:
    case eZKIMPolyline: {
        const auto& poly = static_cast<const GeometryPrimitiveResource::PointListCurve&>(curve);
        if (poly.CountOfPoint() == 0)
            return false;
        // Starting from the first vertex gives a curve with a single point an answer even when no
        // span is visited.
        CZKIMPosition best = poly.GetPoints().front();
        double bestDistance = p.DistToPt(best);
        const auto* polyline = CZKIMPolyline::cast(&curve);
        for (int span = 0; span < poly.CountOfSeg(); ++span) {
            CZKIMPosition candidate;
            if (polyline) {
                // The recursion goes one level deep, since a span is itself an arc or a segment;
                // both of those cases return true, so the result needs no test.
                GetClosePtOnCurve(p, *polyline->GetCurveByIndex(span), candidate);
            } else {
                CZKIMLineSegment segment;
                poly.GetSegByIndex(span, segment);
                candidate = closestOnLine(p, segment, 0.0, 1.0);
            }
            keepCloser(p, candidate, best, bestDistance);
        }
        closest = best;
        return true;
    }
    }
    return false;
}

CZKIMPosition CZKIMCurveAlgorithm::GetClosePtOnCurveByEx(const CZKIMPosition& p, const CZKIMCurve& curve,
                                                         int extension)
{
    if (const CZKIMLineSegment* segment = CZKIMLineSegment::cast(&curve)) {
        constexpr double unbounded = std::numeric_limits<double>::infinity();
        return closestOnLine(p, *segment, (extension & 1) ? -unbounded : 0.0, (extension & 2) ? unbounded : 1.0);
    }
    // Preset to p because GetClosePtOnCurve leaves its output alone when it returns false.
    CZKIMPosition closest = p;
    GetClosePtOnCurve(p, curve, closest);
    return closest;
}

bool CZKIMCurveAlgorithm::IntersectTwoSeg(const CZKIMLineSegment& a, const CZKIMLineSegment& b, CZKIMPosition& point,
                                          double tol)
{
    // Closest points of two segments (Ericson, Real-Time Collision Detection 5.1.9).
    const CZKIMVector d1 = a.GetEndPoint() - a.GetBeginPoint();
    const CZKIMVector d2 = b.GetEndPoint() - b.GetBeginPoint();
    const CZKIMVector r = a.GetBeginPoint() - b.GetBeginPoint();
    const double aa = d1 % d1;
    const double ee = d2 % d2;
    const double f = d2 % r;
    // s and t are the positions along a and b, from 0 at the begin point to 1 at the end. The
    // zero-length cases come first because aa and ee are divisors later.
    double s = 0.0;
    double t = 0.0;
    if (aa == 0.0 && ee == 0.0) {
        s = t = 0.0;
    } else if (aa == 0.0) {
        t = std::clamp(f / ee, 0.0, 1.0);
    } else {
        const double c = d1 % r;
        if (ee == 0.0) {
            s = std::clamp(-c / aa, 0.0, 1.0);
        } else {
            const double bb = d1 % d2;
            const double denom = aa * ee - bb * bb;
            // Parallel segments make denom zero, and rounding can push it below; any s will do
            // then, so 0 is taken and t follows from it. For a from (0,0) to (4,0) and b from
            // (1,-1) to (1,3), s = 64 / 256 = 0.25 and t = 4 / 16 = 0.25, meeting at (1,0).
            s = denom > 0.0 ? std::clamp((bb * f - c * ee) / denom, 0.0, 1.0) : 0.0;
            t = (bb * s + f) / ee;
            // Once t is forced to an end of b, the earlier s no longer fits, so that end is
            // projected onto a again.
            if (t < 0.0) {
                t = 0.0;
                s = std::clamp(-c / aa, 0.0, 1.0);
            } else if (t > 1.0) {
                t = 1.0;
                s = std::clamp((bb - c) / aa, 0.0, 1.0);
            }
        }
    }
    const CZKIMPosition onA = a.GetBeginPoint() + d1 * s;
    const CZKIMPosition onB = b.GetBeginPoint() + d2 * t;
    // Returning before the assignment leaves point unchanged when the segments are too far apart.
    if (onA.DistToPt(onB) > tol)
        return false;
    point = onA + (onB - onA) * 0.5;
    return true;
}

bool CZKIMCurveAlgorithm::IntersectTwoSeg(const CZKIMLineSegment& a, const CZKIMLineSegment& b, CZKIMPosition& point)
{
    // Uses the model's absolute distance tolerance, 1e-6.
    return IntersectTwoSeg(a, b, point, CZKIMGeoModelConfig::getabs());
}

}  // namespace ALGORITHM
}  // namespace ZKIM
