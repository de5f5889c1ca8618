// Lines, polylines, arcs, ellipses and splines.
#include <cmath>

#include "platform/dwgworks/detail/CurveSampling.h"
#include "platform/dwgworks/detail/EntityBuilders.h"
#include "platform/dwgworks/detail/JsonFields.h"

namespace DwgWorks::detail {
namespace {

constexpr int lwPolylineClosed = 512;  // the LWPOLYLINE flag bit
constexpr int polylineClosed = 1;  // the POLYLINE flag bit
constexpr int splineFrameVertex = 16;  // a spline's frame control point, not on the curve
constexpr int splineClosed = 1;

// The included angle from a start to an end angle, counter-clockwise, in (0, 2 pi].
double sweepOf(double start, double end)
{
    // fmod keeps the sign of its first argument, so one added turn is enough. From 350 to 10
    // degrees it gives -340, which becomes 20; equal angles give 0, which becomes a full turn.
    double sweep = std::fmod(end - start, twoPi);
    if (sweep <= 1e-12) sweep += twoPi;
    return sweep;
}

bool isFullTurn(double sweep)
{
    // Needs a tolerance, because sweepOf may return a value a rounding error away from twoPi.
    return std::fabs(sweep - twoPi) < 1e-9;
}

std::vector<Point3> vertexPoints(const Json& entity, bool skipFrame)
{
    std::vector<Point3> points;
    for (const Json& vertex : array(entity, "vertices")) {
        // Frame points only steer the spline; joined to the others they would pull the line off
        // the curve.
        if (skipFrame && (integer(vertex, "flag") & splineFrameVertex)) continue;
        points.push_back(pointOf(vertex));
    }
    return points;
}

}  // namespace

void buildLwPolyline(const Json& entity, const EntityFrame& frame, const Drawing&, Elements& out)
{
    const double elevation = number(entity, "elevation");
    const double constant = number(entity, "constantWidth");
    std::vector<CDwgPolyline::Vertex> vertices;
    for (const Json& vertex : array(entity, "vertices")) {
        // A constant width other than 0 overrides the widths of each vertex.
        const double start = constant != 0 ? constant : number(vertex, "startWidth");
        const double end = constant != 0 ? constant : number(vertex, "endWidth");
        vertices.push_back({{number(vertex, "x"), number(vertex, "y"), elevation}, number(vertex, "bulge"), start, end});
    }
    addPolyline(frame, std::move(vertices), integer(entity, "flag") & lwPolylineClosed, out);
}

void buildPolyline2D(const Json& entity, const EntityFrame& frame, const Drawing&, Elements& out)
{
    const double elevation = number(entity, "elevation");
    const double defaultStart = number(entity, "startWidth");
    const double defaultEnd = number(entity, "endWidth");
    std::vector<CDwgPolyline::Vertex> vertices;
    for (const Json& vertex : array(entity, "vertices")) {
        if (integer(vertex, "flag") & splineFrameVertex) continue;
        double start = number(vertex, "startWidth");
        double end = number(vertex, "endWidth");
        // The polyline's widths stand in only when both vertex widths are 0. A vertex that tapers
        // from 0 to 2 keeps its own pair.
        if (start == 0 && end == 0) {
            start = defaultStart;
            end = defaultEnd;
        }
        vertices.push_back({{number(vertex, "x"), number(vertex, "y"), elevation}, number(vertex, "bulge"), start, end});
    }
    addPolyline(frame, std::move(vertices), integer(entity, "flag") & polylineClosed, out);
}

void buildArc(const Json& entity, const EntityFrame& frame, const Drawing& drawing, Elements& out)
{
    const Point3 center = point(entity, "center");
    const double radius = number(entity, "radius");
    const double start = number(entity, "startAngle");
    const double sweep = sweepOf(start, number(entity, "endAngle"));
    // A full turn has no usable bulge: its two ends coincide and tan(sweep / 4) runs towards
    // infinity. buildCircle splits it into two halves instead.
    if (isFullTurn(sweep)) return buildCircle(entity, frame, drawing, out);
    const double end = start + sweep;
    // The bulge belongs to the segment that leaves its vertex, so the last vertex has 0. A quarter
    // circle gets tan(22.5 degrees), about 0.414.
    std::vector<CDwgPolyline::Vertex> vertices = {
        {{center.x + radius * std::cos(start), center.y + radius * std::sin(start), center.z}, std::tan(sweep / 4), 0, 0},
        {{center.x + radius * std::cos(end), center.y + radius * std::sin(end), center.z}, 0, 0, 0},
    };
    addPolyline(frame, std::move(vertices), false, out);
}

void buildCircle(const Json& entity, const EntityFrame& frame, const Drawing&, Elements& out)
{
    const Point3 center = point(entity, "center");
    const double radius = number(entity, "radius");
    // Bulge 1 is tan(45 degrees), a counter-clockwise half circle. The first vertex carries one
    // half, and the closing segment from the second vertex carries the other.
    std::vector<CDwgPolyline::Vertex> vertices = {
        {{center.x + radius, center.y, center.z}, 1, 0, 0},
        {{center.x - radius, center.y, center.z}, 1, 0, 0},
    };
    addPolyline(frame, std::move(vertices), true, out);
}

void buildLine(const Json& entity, const EntityFrame& frame, const Drawing&, Elements& out)
{
    addPoly3D(frame, false, {point(entity, "startPoint"), point(entity, "endPoint")}, false, out);
}

// The closed flag is read from the polyline itself, while the frame flag is tested on each vertex.
void buildPolyline3D(const Json& entity, const EntityFrame& frame, const Drawing&, Elements& out)
{
    addPoly3D(frame, false, vertexPoints(entity, true), integer(entity, "flag") & polylineClosed, out);
}

// Keeps every vertex, as the frame flag is not looked at here, and the line stays open.
void buildLeader(const Json& entity, const EntityFrame& frame, const Drawing&, Elements& out)
{
    addPoly3D(frame, false, vertexPoints(entity, false), false, out);
}

void buildEllipse(const Json& entity, const EntityFrame& frame, const Drawing&, Elements& out)
{
    const Point3 center = point(entity, "center");
    const Point3 major = point(entity, "majorAxisEndPoint");
    Point3 normal = point(entity, "extrusionDirection");
    // A missing or zero direction becomes the z axis; otherwise the division by its length below
    // would fail.
    if (normal.x == 0 && normal.y == 0 && normal.z == 0) normal.z = 1;
    const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    // Dividing by the normal's length lets the cross product below work with a normal of any
    // length. With normal 0,0,1, major axis 10,0,0 and ratio 0.5 the minor axis becomes 0,5,0.
    const double ratio = number(entity, "axisRatio", 1) / length;
    const Point3 minor = {ratio * (normal.y * major.z - normal.z * major.y),
                          ratio * (normal.z * major.x - normal.x * major.z),
                          ratio * (normal.x * major.y - normal.y * major.x)};
    const double start = number(entity, "startAngle");
    // Without an end angle the ellipse runs to twoPi, which is the whole curve when the start is
    // 0.
    const double sweep = sweepOf(start, number(entity, "endAngle", twoPi));
    std::vector<Point3> points = ellipseArc(center, major, minor, start, start + sweep);
    const bool closed = isFullTurn(sweep);
    // ellipseArc includes both ends, which coincide on a full turn. The closing segment already
    // leads back to the first point, so the repeated one goes.
    if (closed) points.pop_back();
    addPoly3D(frame, false, points, closed, out);
}

void buildSpline(const Json& entity, const EntityFrame& frame, const Drawing&, Elements& out)
{
    Nurbs curve;
    curve.degree = integer(entity, "degree", 3);
    // An entry that is not a number is dropped, which leaves the knot count short. nurbsPoints
    // then refuses the curve and the fit points are used.
    for (const Json& knot : array(entity, "knots"))
        if (knot.is_number()) curve.knots.push_back(knot.get<double>());
    for (const Json& control : array(entity, "controlPoints")) curve.controlPoints.push_back(pointOf(control));
    for (const Json& weight : array(entity, "weights"))
        if (weight.is_number()) curve.weights.push_back(weight.get<double>());
    std::vector<Point3> points = nurbsPoints(curve);
    // Fit points are only a fallback, joined by straight segments when the control data gives no
    // curve.
    if (points.empty())
        for (const Json& fit : array(entity, "fitPoints")) points.push_back(pointOf(fit));
    const bool closed = integer(entity, "flag") & splineClosed;
    // The last point is dropped only if it equals the first exactly. The size test keeps at least
    // two points in the result.
    if (closed && points.size() > 2) {
        const Point3& first = points.front();
        const Point3& last = points.back();
        if (first.x == last.x && first.y == last.y && first.z == last.z) points.pop_back();
    }
    addPoly3D(frame, false, points, closed, out);
}

}  // namespace DwgWorks::detail
