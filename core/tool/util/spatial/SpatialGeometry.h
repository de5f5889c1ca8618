#pragma once

#include <cmath>

#include "core/tool/util/spatial/Vec3.h"

namespace glm {

// Closest points between the whole line of a ray (origin o, direction d) and the
// segment p0-p1: `onRay` on the ray's line (not limited to the forward half) and
// `onSegment` on the segment. False when the segment runs parallel to the ray, which
// leaves both points undefined.
template <typename T>
bool ClosestPointsRaySegment(const Vec3<T>& o, const Vec3<T>& d, const Vec3<T>& p0, const Vec3<T>& p1,
                             Vec3<T>& onRay, Vec3<T>& onSegment) {
    const Vec3<T> e = p1 - p0;
    const Vec3<T> w = o - p0;
    const Vec3<T> n = e.Cross(d);
    const T c = n.Dot(n);
    if (c == 0) return false;
    const T t = w.Cross(e).Dot(n) / c;
    onRay = o + d * t;
    const T s = w.Cross(d).Dot(n) / c;
    if (s <= 0) {
        onSegment = p0;
    } else if (s < 1) {
        onSegment = p0 + e * s;
    } else {
        onSegment = p1;
    }
    return true;
}

// Where the ray meets the plane through `planePoint` with normal `normal` (any
// length). False when the plane lies behind the origin, runs parallel to the ray or
// holds the origin (within 1e-6 on the product a * b below).
template <typename T>
bool IntersectRayPlane(const Vec3<T>& planePoint, const Vec3<T>& normal, const Vec3<T>& o, const Vec3<T>& d,
                       Vec3<T>& point) {
    const Vec3<T> u = d / d.Length();
    const T a = (planePoint - o).Dot(normal);
    const T b = u.Dot(normal);
    const T ab = a * b;
    if (!(ab > T(1e-6))) return false;
    point = o + u * (a * a / ab);
    return true;
}

// Division-free barycentric test of the ray's whole line against triangle a, b, c,
// edges and corners included.
template <typename T>
bool LineCrossesTriangle(const Vec3<T>& o, const Vec3<T>& d, const Vec3<T>& a, const Vec3<T>& b,
                         const Vec3<T>& c) {
    const Vec3<T> e1 = b - a;
    const Vec3<T> e2 = c - a;
    const Vec3<T> p = d.Cross(e2);
    const T det = e1.Dot(p);
    if (det == 0) return false;
    const Vec3<T> w = o - a;
    const T u = w.Dot(p);
    const T v = d.Dot(w.Cross(e1));
    if (det > 0) return u >= 0 && u <= det && v >= 0 && u + v <= det;
    return u <= 0 && u >= det && v <= 0 && u + v >= det;
}

}  // namespace glm
