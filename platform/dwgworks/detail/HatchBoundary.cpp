/*
 * Turns the boundary paths of a hatch into plain point loops for outlining or triangulating.
 * hatchLoops takes each path either as a polyline with bulges or as a chain of edges, samples the
 * curved parts, and joins the pieces through append, which drops the point two neighbours share.
 * Edges must come out in their running direction, or the joined loop would jump back and forth. Z
 * is set to the hatch's elevation throughout.
 */
#include "platform/dwgworks/detail/HatchBoundary.h"

#include <algorithm>
#include <cmath>

#include "platform/dwgworks/detail/CurveSampling.h"
#include "platform/dwgworks/detail/JsonFields.h"

namespace DwgWorks::detail {
namespace {

constexpr int polylinePath = 2;  // boundary path flag
// Values of an edge's "type" field; an edge of another type gives no points.
enum EdgeType { lineEdge = 1, circularEdge = 2, ellipticEdge = 3, splineEdge = 4 };

void append(std::vector<Point3>& loop, const std::vector<Point3>& points)
{
    for (const Point3& point : points) {
        // Drops a point equal in x and y to the last one kept, such as the end of one edge and the
        // start of the next. Z needs no test, being the same for the whole loop.
        if (!loop.empty() && loop.back().x == point.x && loop.back().y == point.y) continue;
        loop.push_back(point);
    }
}

Point3 flat(const Point3& point, double elevation)
{
    return {point.x, point.y, elevation};
}

// Edge arcs store counter-clockwise angles; a clockwise edge runs through the
// mirrored angles -start to -end.
void arcParameters(const Json& edge, double& from, double& to)
{
    const double start = number(edge, "startAngle");
    double sweep = std::fmod(number(edge, "endAngle") - start, twoPi);
    // The sweep ends up above 0 and at most one full turn. From 350 to 10 degrees the difference
    // is -340, which becomes 20, so the arc runs from 350 to 370. Equal angles, or angles a full
    // turn apart, give a whole circle.
    if (sweep <= 0) sweep += twoPi;
    if (flag(edge, "isCCW", true)) {
        from = start;
        to = start + sweep;
    } else {
        from = -start;
        to = -start - sweep;
    }
}

std::vector<Point3> edgePoints(const Json& edge, double elevation)
{
    const Point3 center = flat(point(edge, "center"), elevation);
    switch (integer(edge, "type")) {
    case lineEdge:
        return {flat(point(edge, "start"), elevation), flat(point(edge, "end"), elevation)};
    case circularEdge: {
        const double radius = number(edge, "radius");
        double from = 0, to = 0;
        arcParameters(edge, from, to);
        // A clockwise arc comes as falling parameters, say -350 to -370 degrees. It is sampled
        // upwards from -370 to -350 and the points are then reversed, so that they run from the
        // edge's start to its end.
        if (to < from) std::swap(from, to);
        std::vector<Point3> points = ellipseArc(center, {radius, 0, 0}, {0, radius, 0}, from, to);
        if (!flag(edge, "isCCW", true)) std::reverse(points.begin(), points.end());
        return points;
    }
    case ellipticEdge: {
        // For an ellipse "end" is the major axis as a vector from the centre, not a point on the
        // boundary.
        const Point3 major = point(edge, "end");
        const double ratio = number(edge, "lengthOfMinorAxis", 1);
        double from = 0, to = 0;
        arcParameters(edge, from, to);
        if (to < from) std::swap(from, to);
        // The minor axis is the major one turned a quarter counter-clockwise and scaled: major (4,
        // 0) with ratio 0.5 gives (0, 2).
        std::vector<Point3> points = ellipseArc(center, {major.x, major.y, 0}, {-major.y * ratio, major.x * ratio, 0}, from, to);
        if (!flag(edge, "isCCW", true)) std::reverse(points.begin(), points.end());
        return points;
    }
    case splineEdge: {
        Nurbs curve;
        curve.degree = integer(edge, "degree", 3);
        for (const Json& knot : array(edge, "knots"))
            if (knot.is_number()) curve.knots.push_back(knot.get<double>());
        for (const Json& control : array(edge, "controlPoints")) {
            curve.controlPoints.push_back(flat(pointOf(control), elevation));
            // One weight is stored per control point, 1 when the file gives none, so both lists
            // keep the same length.
            curve.weights.push_back(number(control, "w", 1));
        }
        std::vector<Point3> points = nurbsPoints(curve);
        // A spline whose knots and control points give no curve is replaced by straight lines
        // through its fit points.
        if (points.empty())
            for (const Json& fit : array(edge, "fitDatum")) points.push_back(flat(pointOf(fit), elevation));
        return points;
    }
    default:
        return {};
    }
}

std::vector<Point3> polylineLoop(const Json& path, double elevation)
{
    const Json& vertices = array(path, "vertices");
    std::vector<Point3> loop;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Json& vertex = vertices[i];
        // The index wraps, so the last vertex is joined to the first and its bulge shapes the
        // closing segment. In a path of four vertices, vertex 3 runs to vertex 0.
        const Json& next = vertices[(i + 1) % vertices.size()];
        append(loop, bulgeArc(flat(pointOf(vertex), elevation), flat(pointOf(next), elevation), number(vertex, "bulge")));
    }
    return loop;
}

}  // namespace

std::vector<std::vector<Point3>> hatchLoops(const Json& hatch, double elevation)
{
    std::vector<std::vector<Point3>> loops;
    for (const Json& path : array(hatch, "boundaryPaths")) {
        std::vector<Point3> loop;
        // The flag is a bit set: 3 and 7 both contain the bit 2 and are read as polylines.
        if (integer(path, "boundaryPathTypeFlag") & polylinePath) {
            loop = polylineLoop(path, elevation);
        } else {
            for (const Json& edge : array(path, "edges")) append(loop, edgePoints(edge, elevation));
        }
        // One removal is enough, as append let no two equal points follow each other. A square
        // arrives as five points and leaves as four.
        if (loop.size() > 1 && loop.front().x == loop.back().x && loop.front().y == loop.back().y) loop.pop_back();
        // Fewer than three points enclose no area, so the loop is left out of both outline and
        // fill.
        if (loop.size() >= 3) loops.push_back(std::move(loop));
    }
    return loops;
}

}  // namespace DwgWorks::detail
