#include "platform/engine/detail/MathBounds.h"

namespace Unigine {
namespace Math {

WorldBoundFrustum::WorldBoundFrustum(const mat4& projection, const dmat4& view) {
    set(projection, view);
}

void WorldBoundFrustum::set(const mat4& projection, const dmat4& view) {
    // Rows of projection * view in doubles; clip = M * (p, 1).
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = c == 3 ? projection.get(r, 3) : 0.0;
            for (int k = 0; k < 3; ++k) s += projection.get(r, k) * view.get(k, c);
            m[r][c] = s;
        }
    // -w <= x, y, z <= w: planes row3 +- row0, row1, row2.
    valid_ = true;
    for (int i = 0; i < 6; ++i) {
        const int axis = i / 2;
        const double sign = i % 2 ? -1.0 : 1.0;
        dvec4 plane(m[3][0] + sign * m[axis][0], m[3][1] + sign * m[axis][1], m[3][2] + sign * m[axis][2],
                    m[3][3] + sign * m[axis][3]);
        const double l = length(plane.xyz());
        if (l == 0) {
            // A far plane lost in float precision (a far clip some 1e10 away)
            // bounds nothing; a plane without a normal that cuts everything
            // leaves an empty volume.
            if (plane.w < 0) valid_ = false;
            plane = dvec4(0, 0, 0, 1);
        } else {
            plane = plane * (1.0 / l);
        }
        planes_[i] = plane;
    }
}

bool WorldBoundFrustum::inside(const dvec3& p) const {
    if (!valid_) return false;
    for (const dvec4& plane : planes_)
        if (dot(plane.xyz(), p) + plane.w < 0) return false;
    return true;
}

bool WorldBoundFrustum::inside(const WorldBoundBox& b) const {
    if (!valid_ || !b.isValid()) return false;
    for (const dvec4& plane : planes_) {
        dvec3 farthest;
        for (int i = 0; i < 3; ++i) farthest[i] = plane[i] >= 0 ? b.maximum[i] : b.minimum[i];
        if (dot(plane.xyz(), farthest) + plane.w < 0) return false;
    }
    return true;
}

bool WorldBoundFrustum::inside(const WorldBoundSphere& s) const {
    if (!valid_ || !s.isValid()) return false;
    for (const dvec4& plane : planes_)
        if (dot(plane.xyz(), s.center) + plane.w < -s.radius) return false;
    return true;
}

}  // namespace Math
}  // namespace Unigine
