/*
 * Replaces curves by points that lie on them. The two arc functions share one rule that turns a
 * sweep into equal steps, while NURBS curves are evaluated span by span over their knots.
 * Degenerate input is caught before the divisions it would break: a flat bulge gives just its two
 * ends, and knots that do not fit give an empty result.
 */
#include "platform/dwgworks/detail/CurveSampling.h"

#include <algorithm>
#include <cmath>

namespace DwgWorks::detail {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double arcStep = 5.0 * pi / 180.0;
constexpr int pointsPerSpan = 8;

// At most a full turn's steps: a larger sweep repeats the curve.
int stepsFor(double sweep)
{
    // A 90 degree sweep takes 18 steps, and 7 degrees take two steps of 3.5. The small subtraction
    // keeps a rounding error from turning 18 into 19.
    const double turn = std::min(std::fabs(sweep), 2 * pi);
    return std::max(1, static_cast<int>(std::ceil(turn / arcStep - 1e-9)));
}

}  // namespace

std::vector<Point3> bulgeArc(const Point3& start, const Point3& end, double bulge)
{
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double chord = std::hypot(dx, dy);
    // Both cases would divide by zero below: a zero bulge has no finite radius, a zero chord no
    // direction.
    if (bulge == 0 || chord == 0) return {start, end};
    const double sweep = 4 * std::atan(bulge);  // signed, counter-clockwise positive
    // From 0,0 to 2,0 with bulge 1 the sweep is pi, the radius 1 and the centre 1,0; the arc
    // passes through 1,-1.
    const double radius = chord / (2 * std::sin(std::fabs(sweep) / 2));
    // The centre sits on the chord's left normal, at (chord / 2) / tan(sweep / 2).
    const double offset = chord / 2 / std::tan(sweep / 2);
    const double cx = (start.x + end.x) / 2 - dy / chord * offset;
    const double cy = (start.y + end.y) / 2 + dx / chord * offset;
    const double a0 = std::atan2(start.y - cy, start.x - cx);
    const int steps = stepsFor(sweep);
    std::vector<Point3> points;
    points.reserve(static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i < steps; ++i) {
        const double a = a0 + sweep * i / steps;
        points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), start.z});
    }
    // The given end point is used instead of a computed one, so that the next segment joins
    // without a gap.
    points.push_back(end);
    return points;
}

std::vector<Point3> ellipseArc(const Point3& center, const Point3& major, const Point3& minor, double t0, double t1)
{
    const int steps = stepsFor(t1 - t0);
    std::vector<Point3> points;
    points.reserve(static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        const double t = t0 + (t1 - t0) * i / steps;
        const double c = std::cos(t);
        const double s = std::sin(t);
        points.push_back({center.x + c * major.x + s * minor.x, center.y + c * major.y + s * minor.y,
                          center.z + c * major.z + s * minor.z});
    }
    return points;
}

std::vector<Point3> nurbsPoints(const Nurbs& curve)
{
    const int p = curve.degree;
    const int n = static_cast<int>(curve.controlPoints.size());
    const std::vector<double>& u = curve.knots;
    // Weights count only if there is one for each control point; otherwise all are taken as 1.
    const bool weighted = curve.weights.size() == curve.controlPoints.size();
    // A cubic with 4 control points needs 4 + 3 + 1 = 8 knots. The check also keeps the indexing
    // below within the vectors.
    if (p < 1 || n <= p || static_cast<int>(u.size()) != n + p + 1) return {};

    // de Boor in homogeneous coordinates over the span [u[k], u[k+1]).
    const auto evaluate = [&](int k, double t) {
        std::vector<double> x(p + 1), y(p + 1), z(p + 1), w(p + 1);
        for (int j = 0; j <= p; ++j) {
            const int i = k - p + j;
            const double weight = weighted ? curve.weights[i] : 1.0;
            x[j] = curve.controlPoints[i].x * weight;
            y[j] = curve.controlPoints[i].y * weight;
            z[j] = curve.controlPoints[i].z * weight;
            w[j] = weight;
        }
        for (int r = 1; r <= p; ++r) {
            // Runs downwards because x[j - 1] must still hold the value of the previous round.
            for (int j = p; j >= r; --j) {
                const int i = k - p + j;
                const double span = u[i + p - r + 1] - u[i];
                const double a = span == 0 ? 0 : (t - u[i]) / span;
                x[j] = (1 - a) * x[j - 1] + a * x[j];
                y[j] = (1 - a) * y[j - 1] + a * y[j];
                z[j] = (1 - a) * z[j - 1] + a * z[j];
                w[j] = (1 - a) * w[j - 1] + a * w[j];
            }
        }
        const double weight = w[p] == 0 ? 1 : w[p];
        return Point3{x[p] / weight, y[p] / weight, z[p] / weight};
    };

    std::vector<Point3> points;
    for (int k = p; k < n; ++k) {
        // Repeated knots make empty spans, which hold no part of the curve.
        if (u[k + 1] <= u[k]) continue;
        for (int step = 0; step < pointsPerSpan; ++step)
            points.push_back(evaluate(k, u[k] + (u[k + 1] - u[k]) * step / pointsPerSpan));
    }
    if (points.empty()) return {};
    // The samples stop short of each span's end, so the end point is evaluated in the last span
    // that is not empty. Two such spans give 17 points.
    int last = n - 1;
    while (last > p && u[last + 1] <= u[last]) --last;
    points.push_back(evaluate(last, u[last + 1]));
    return points;
}

}  // namespace DwgWorks::detail
