#pragma once

#include <vector>

#include "platform/dwgworks/detail/Drawing.h"

namespace DwgWorks::detail {

constexpr double twoPi = 6.28318530717958647692;

// Curves become points: arcs and ellipses every 5 degrees of their parameter,
// NURBS curves at 8 points per knot span. Each result runs from the start to
// the end point, both included.

// The arc from `start` to `end` that a polyline bulge describes (tan of a
// quarter of the included angle, negative clockwise), in the xy plane of `start`.
std::vector<Point3> bulgeArc(const Point3& start, const Point3& end, double bulge);

// Center + cos(t) * major + sin(t) * minor for t from t0 to t1 (t1 > t0).
std::vector<Point3> ellipseArc(const Point3& center, const Point3& major, const Point3& minor, double t0, double t1);

struct Nurbs
{
    int degree = 3;
    std::vector<double> knots;
    std::vector<Point3> controlPoints;
    std::vector<double> weights;  // empty: all 1
};
// Empty when the knots do not fit the degree and control points.
std::vector<Point3> nurbsPoints(const Nurbs& curve);

}  // namespace DwgWorks::detail
