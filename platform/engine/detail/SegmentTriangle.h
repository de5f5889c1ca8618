#pragma once

#include <cmath>

#include "platform/engine/MathLib.h"

namespace Unigine {
namespace detail {

// Where segment p0 + t * direction (t in 0..1) crosses triangle a b c, either
// face (Moller-Trumbore); false when it misses.
inline bool segmentHitsTriangle(const Math::vec3& p0, const Math::vec3& direction, const Math::vec3& a,
                                const Math::vec3& b, const Math::vec3& c, float& t) {
    const Math::vec3 e1 = b - a, e2 = c - a;
    const Math::vec3 p = Math::cross(direction, e2);
    const float det = Math::dot(e1, p);
    if (std::fabs(det) < 1e-12f) return false;
    const Math::vec3 toStart = p0 - a;
    const float u = Math::dot(toStart, p) / det;
    if (u < 0 || u > 1) return false;
    const Math::vec3 q = Math::cross(toStart, e1);
    const float v = Math::dot(direction, q) / det;
    if (v < 0 || u + v > 1) return false;
    t = Math::dot(e2, q) / det;
    return t >= 0 && t <= 1;
}

}  // namespace detail
}  // namespace Unigine
