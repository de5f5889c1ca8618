/*
 * Converts between quaternions and the three matrix types, and multiplies them with each other and
 * with vectors. Conversion in either direction goes through mat3, so each formula is written once.
 * The loops use get() and set(), which hide that mat4 stores four values per column and the other
 * two matrices three.
 */
#include "platform/engine/detail/MathMatrices.h"

namespace Unigine {
namespace Math {

const mat3 mat3::IDENTITY;
const mat4 mat4::IDENTITY;
const dmat4 dmat4::IDENTITY;
const quat quat::IDENTITY;

namespace {

// Writes just the nine rotation-scale elements; the constructors that call it rely on the default
// member values for zero translation and the last row.
template <class From, class To>
void copy3x3(const From& from, To& to) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) to.set(r, c, from.get(r, c));
}

}  // namespace

mat3::mat3(const mat4& m) {
    copy3x3(m, *this);
}
mat3::mat3(const dmat4& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) set(r, c, float(m.get(r, c)));
}
// Needs a unit quaternion, as nothing is normalised here. For 90 degrees about z, z and w are
// 0.7071, so zz and wz are 0.5: m00 is 0, m10 is 1 and m01 is -1, which turns +x into +y.
mat3::mat3(const quat& q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    m00 = 1 - 2 * (yy + zz);
    m01 = 2 * (xy - wz);
    m02 = 2 * (xz + wy);
    m10 = 2 * (xy + wz);
    m11 = 1 - 2 * (xx + zz);
    m12 = 2 * (yz - wx);
    m20 = 2 * (xz - wy);
    m21 = 2 * (yz + wx);
    m22 = 1 - 2 * (xx + yy);
}

mat4::mat4(const mat3& m) {
    copy3x3(m, *this);
}
mat4::mat4(const dmat4& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) set(r, c, float(m.get(r, c)));
}
mat4::mat4(const quat& q) : mat4(mat3(q)) {}

dmat4::dmat4(const mat4& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) set(r, c, m.get(r, c));
}
dmat4::dmat4(const mat3& m) {
    copy3x3(m, *this);
}
dmat4::dmat4(const quat& q) : dmat4(mat3(q)) {}

// Stores the half angle: 90 degrees gives the sine and cosine of 45, both 0.7071. The axis may
// have any length but zero.
quat::quat(const vec3& axis, float angle) {
    const vec3 n = normalize(axis);
    const float half = angle * DEG2RAD * 0.5f;
    const float s = std::sin(half);
    x = n.x * s;
    y = n.y * s;
    z = n.z * s;
    w = std::cos(half);
}

// Expects a pure rotation, since scale is not removed. The tests pick a component well away from
// zero, because the others are divided by four times its size. The identity has trace 3, so s is 4
// and w is 1; a half turn about x has trace -1 and takes the m00 branch.
quat::quat(const mat3& m) {
    const float trace = m.m00 + m.m11 + m.m22;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        w = 0.25f * s;
        x = (m.m21 - m.m12) / s;
        y = (m.m02 - m.m20) / s;
        z = (m.m10 - m.m01) / s;
    } else if (m.m00 > m.m11 && m.m00 > m.m22) {
        const float s = std::sqrt(1.0f + m.m00 - m.m11 - m.m22) * 2.0f;
        w = (m.m21 - m.m12) / s;
        x = 0.25f * s;
        y = (m.m01 + m.m10) / s;
        z = (m.m02 + m.m20) / s;
    } else if (m.m11 > m.m22) {
        const float s = std::sqrt(1.0f + m.m11 - m.m00 - m.m22) * 2.0f;
        w = (m.m02 - m.m20) / s;
        x = (m.m01 + m.m10) / s;
        y = 0.25f * s;
        z = (m.m12 + m.m21) / s;
    } else {
        const float s = std::sqrt(1.0f + m.m22 - m.m00 - m.m11) * 2.0f;
        w = (m.m10 - m.m01) / s;
        x = (m.m02 + m.m20) / s;
        y = (m.m12 + m.m21) / s;
        z = 0.25f * s;
    }
}
quat::quat(const mat4& m) : quat(mat3(m)) {}
quat::quat(const dmat4& m) : quat(mat3(m)) {}

mat3 operator*(const mat3& a, const mat3& b) {
    mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float s = 0;
            for (int k = 0; k < 3; ++k) s += a.get(i, k) * b.get(k, j);
            r.set(i, j, s);
        }
    return r;
}

vec3 operator*(const mat3& m, const vec3& v) {
    return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z, m.m10 * v.x + m.m11 * v.y + m.m12 * v.z,
            m.m20 * v.x + m.m21 * v.y + m.m22 * v.z};
}

mat4 operator*(const mat4& a, const mat4& b) {
    mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.get(i, k) * b.get(k, j);
            r.set(i, j, s);
        }
    return r;
}

vec4 operator*(const mat4& m, const vec4& v) {
    vec4 r;
    for (int i = 0; i < 4; ++i)
        r[i] = m.get(i, 0) * v.x + m.get(i, 1) * v.y + m.get(i, 2) * v.z + m.get(i, 3) * v.w;
    return r;
}

vec3 operator*(const mat4& m, const vec3& v) {
    vec3 r;
    for (int i = 0; i < 3; ++i)
        r[i] = m.get(i, 0) * v.x + m.get(i, 1) * v.y + m.get(i, 2) * v.z + m.get(i, 3);
    return r;
}

dmat4 operator*(const dmat4& a, const dmat4& b) {
    dmat4 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Stands in for the fourth row (0, 0, 0, 1) that b doesn't store: the translation of a
            // enters column 3 alone. Translations of 5 and 2 along x give 5 + 1 * 2 = 7.
            double s = j == 3 ? a.get(i, 3) : 0.0;
            for (int k = 0; k < 3; ++k) s += a.get(i, k) * b.get(k, j);
            r.set(i, j, s);
        }
    }
    return r;
}

dvec3 operator*(const dmat4& m, const dvec3& v) {
    dvec3 r;
    for (int i = 0; i < 3; ++i)
        r[i] = m.get(i, 0) * v.x + m.get(i, 1) * v.y + m.get(i, 2) * v.z + m.get(i, 3);
    return r;
}

dvec4 operator*(const dmat4& m, const dvec4& v) {
    dvec4 r;
    for (int i = 0; i < 3; ++i)
        r[i] = m.get(i, 0) * v.x + m.get(i, 1) * v.y + m.get(i, 2) * v.z + m.get(i, 3) * v.w;
    r.w = v.w;
    return r;
}

// Dots the rows of m with v, so this is m applied to v and not its transpose; it sums in double
// and rounds once at the end.
vec3 operator*(const vec3& v, const dmat4& m) {
    vec3 r;
    for (int i = 0; i < 3; ++i) r[i] = float(m.get(i, 0) * v.x + m.get(i, 1) * v.y + m.get(i, 2) * v.z);
    return r;
}

bool operator==(const mat4& a, const mat4& b) {
    for (int i = 0; i < 16; ++i)
        if (a.get()[i] != b.get()[i]) return false;
    return true;
}

bool operator==(const dmat4& a, const dmat4& b) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.get(r, c) != b.get(r, c)) return false;
    return true;
}

quat operator*(const quat& a, const quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Gives the same result as the matrix form when q has unit length, without building the matrix.
vec3 operator*(const quat& q, const vec3& v) {
    const vec3 u(q.x, q.y, q.z);
    const vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

dvec3 operator*(const quat& q, const dvec3& v) {
    const dvec3 u(q.x, q.y, q.z);
    const dvec3 t = cross(u, v) * 2.0;
    return v + t * double(q.w) + cross(u, t);
}

vec3 operator*(const vec3& v, const quat& q) {
    return quat(-q.x, -q.y, -q.z, q.w) * v;
}

// Compares components exactly; q and -q are the same rotation yet differ here.
bool operator==(const quat& a, const quat& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace Math
}  // namespace Unigine
