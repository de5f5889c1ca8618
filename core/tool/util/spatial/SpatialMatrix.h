/*
 * Applies column-order 4x4 matrices to points, directions and boxes, and inverts them.
 * TransformBox builds on TransformPoint, while directions have a function of their own so that the
 * translation in elements 12 to 14 leaves them alone. The functions work only on the values passed
 * in and share no state, so they need no order of calls. No transform divides by the fourth
 * component, so a projective matrix gives undivided coordinates.
 */
#pragma once

#include <array>
#include <cmath>

#include "core/tool/util/spatial/Box3.h"
#include "core/tool/util/spatial/Vec3.h"

namespace glm {

// 4x4 matrix in column order: element 4c + r is row r, column c. Points are
// transformed as the column (x, y, z, 1), directions as (x, y, z, 0); the fourth
// component of the result is dropped.
template <typename T>
using Matrix4 = std::array<T, 16>;

template <typename T>
Matrix4<T> IdentityMatrix() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The comparison is exact: a diagonal element that rounding has moved to 0.9999999 makes this
// false, while -0 counts as 0.
template <typename T>
bool IsIdentity(const Matrix4<T>& m) {
    return m == IdentityMatrix<T>();
}

template <typename T>
Vec3<T> TransformPoint(const Matrix4<T>& m, const Vec3<T>& p) {
    // An identity matrix whose m[12] is set to 5 moves (1, 2, 3) to (6, 2, 3).
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

template <typename T>
Vec3<T> TransformDirection(const Matrix4<T>& m, const Vec3<T>& d) {
    // The result is not normalized: a scale by 2 turns (1, 0, 0) into (2, 0, 0).
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

// Fourth component of a transformed direction, which a length over all four components includes.
template <typename T>
T TransformedDirectionW(const Matrix4<T>& m, const Vec3<T>& d) {
    // This is zero whenever elements 3, 7 and 11 are, as in a matrix made up of rotation, scale
    // and translation.
    return m[3] * d.x + m[7] * d.y + m[11] * d.z;
}

// General inverse by cofactors and the determinant; false for a singular matrix.
template <typename T>
bool InvertMatrix(const Matrix4<T>& m, Matrix4<T>& inverse) {
    // Collects the transposed cofactors apart from the output, so `m` and `inverse` may be the
    // same matrix: `m` is read to the end before the first write.
    Matrix4<T> c;
    c[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    c[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    c[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    c[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    c[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    c[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    c[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    c[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    c[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    c[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    c[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    c[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    c[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    c[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    c[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    c[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // Expands along column 0 of `m`, reusing row 0 of the cofactors. For a diagonal of 2, 4, 5, 1,
    // c[0] is 20 and det is 2 * 20 = 40, so inverse[0] becomes 20 / 40 = 0.5.
    const T det = m[0] * c[0] + m[1] * c[4] + m[2] * c[8] + m[3] * c[12];
    // Only an exact zero counts as singular; an overflowed or not-a-number determinant is refused
    // too. `inverse` stays untouched on failure.
    if (det == 0 || !std::isfinite(det)) return false;
    for (int i = 0; i < 16; ++i) inverse[i] = c[i] / det;
    return true;
}

// The axis-aligned box of the eight transformed corners. An identity matrix or an
// incomplete box leaves the box as it is.
template <typename T>
Box3<T> TransformBox(const Matrix4<T>& m, const Box3<T>& box) {
    if (IsIdentity(m) || !box.IsComplete()) return box;
    Box3<T> result;
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of `corner` picks max or min on one axis: corner 5, binary 101, is max x, min
        // y, max z.
        const Vec3<T> p{(corner & 1) ? box.max[0] : box.min[0], (corner & 2) ? box.max[1] : box.min[1],
                        (corner & 4) ? box.max[2] : box.min[2]};
        result.Include(TransformPoint(m, p));
    }
    // The result encloses the turned box and can be larger: a unit cube turned 45 degrees about z
    // comes out about 1.414 wide in x and y.
    return result;
}

}  // namespace glm
