#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/engine/MathLib.h"

namespace Unigine {
namespace detail {

// The largest float not above v, and the smallest not below it: the ends of a
// float box that holds a double one. Values beyond the floats' range go to
// the infinity on their side.
inline float floatBelow(double v) {
    constexpr double top = std::numeric_limits<float>::max();
    if (v >= top) return float(top);
    if (!(v >= -top)) return -std::numeric_limits<float>::infinity();
    const float f = float(v);
    return double(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

inline float floatAbove(double v) {
    return -floatBelow(-v);
}

// The world box around a local box placed by transform; empty for an empty box.
inline Math::WorldBoundBox transformBox(const Math::BoundBox& box, const Math::dmat4& transform) {
    Math::WorldBoundBox result;
    if (!box.isValid()) return result;
    for (int corner = 0; corner < 8; ++corner) {
        const Math::dvec3 p(corner & 1 ? box.maximum.x : box.minimum.x,
                            corner & 2 ? box.maximum.y : box.minimum.y,
                            corner & 4 ? box.maximum.z : box.minimum.z);
        result.expand(transform * p);
    }
    return result;
}

// Where segment p0-p1 enters the box, as a fraction of its length; false when it misses.
inline bool segmentEntersBox(const Math::dvec3& p0, const Math::dvec3& p1, const Math::WorldBoundBox& box,
                             double& entry) {
    if (!box.isValid()) return false;
    double low = 0.0, high = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double d = p1[axis] - p0[axis];
        if (d == 0.0) {
            if (p0[axis] < box.minimum[axis] || p0[axis] > box.maximum[axis]) return false;
            continue;
        }
        double t0 = (box.minimum[axis] - p0[axis]) / d, t1 = (box.maximum[axis] - p0[axis]) / d;
        if (t0 > t1) std::swap(t0, t1);
        low = std::max(low, t0);
        high = std::min(high, t1);
        if (low > high) return false;
    }
    entry = low;
    return true;
}

}  // namespace detail
}  // namespace Unigine
