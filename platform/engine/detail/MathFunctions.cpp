/*
 * Builds, inverts and takes apart matrices and quaternions, and finds the closest points of two
 * segments. Vectors are columns, so a translation sits in column 3 and the right-hand factor of a
 * product acts first. Templates hold the work shared by the float and double versions. Several
 * builders set just the entries that differ from a default-constructed matrix and so rely on it
 * being the identity.
 */
#include "platform/engine/detail/MathFunctions.h"

namespace Unigine {
namespace Math {
namespace {

// Gauss-Jordan inverse of an n x n matrix in doubles; false when singular.
template <int N>
bool invert(double (&a)[N][N], double (&inv)[N][N]) {
    // inv starts as the identity and gets the same row operations as a, so it holds the inverse
    // once a has become the identity. The contents of a are lost, and after a false return inv is
    // unfinished.
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) inv[i][j] = i == j ? 1.0 : 0.0;
    for (int c = 0; c < N; ++c) {
        // Taking the largest entry left in the column as pivot avoids dividing by a tiny number
        // and limits rounding errors. Just an exact zero counts as singular, so a nearly singular
        // matrix still gives a result, with large entries.
        int pivot = c;
        for (int r = c + 1; r < N; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        if (a[pivot][c] == 0.0) return false;
        for (int k = 0; k < N; ++k) {
            std::swap(a[c][k], a[pivot][k]);
            std::swap(inv[c][k], inv[pivot][k]);
        }
        const double scaleBy = 1.0 / a[c][c];
        for (int k = 0; k < N; ++k) {
            a[c][k] *= scaleBy;
            inv[c][k] *= scaleBy;
        }
        for (int r = 0; r < N; ++r) {
            if (r == c || a[r][c] == 0.0) continue;
            // Copied first, because the loop overwrites a[r][c] when k reaches c.
            const double f = a[r][c];
            for (int k = 0; k < N; ++k) {
                a[r][k] -= f * a[c][k];
                inv[r][k] -= f * inv[c][k];
            }
        }
    }
    return true;
}

template <int N, class M>
M invertMatrix(const M& m) {
    double a[N][N], inv[N][N];
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) a[r][c] = m.get(r, c);
    // A singular matrix gives a default-constructed result, and the caller gets no other sign of
    // it.
    if (!invert<N>(a, inv)) return M();
    M result;
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) result.set(r, c, static_cast<decltype(m.get(0, 0))>(inv[r][c]));
    return result;
}

template <class V, class M>
M lookAtMatrix(const V& eye, const V& centre, const V& up) {
    // z points from centre back to the eye, so the camera looks along -z. The axes form the rows,
    // which turns world into camera space. From eye (0, 0, 5) to the origin with up (0, 1, 0), the
    // origin lands at (0, 0, -5). eye and centre have to differ, and up must not be parallel to
    // the view direction.
    const V z = normalize(eye - centre);
    const V x = normalize(cross(up, z));
    const V y = cross(z, x);
    M m;
    for (int c = 0; c < 3; ++c) {
        m.set(0, c, x[c]);
        m.set(1, c, y[c]);
        m.set(2, c, z[c]);
    }
    m.set(0, 3, -dot(x, eye));
    m.set(1, 3, -dot(y, eye));
    m.set(2, 3, -dot(z, eye));
    return m;
}

template <class M>
void orthonormalize3x3(M& m) {
    using T = decltype(m.get(0, 0));
    // The first column keeps its direction, and the second is turned within their common plane
    // until it is perpendicular. The third is rebuilt from those two, so scale and mirroring are
    // lost. A translation column is left as it is.
    TVec3<T> x(m.get(0, 0), m.get(1, 0), m.get(2, 0));
    const TVec3<T> y0(m.get(0, 1), m.get(1, 1), m.get(2, 1));
    x = normalize(x);
    const TVec3<T> z = normalize(cross(x, y0));
    const TVec3<T> y = cross(z, x);
    for (int r = 0; r < 3; ++r) {
        m.set(r, 0, x[r]);
        m.set(r, 1, y[r]);
        m.set(r, 2, z[r]);
    }
}

}  // namespace

mat4 translate(const vec3& t) {
    return translate(t.x, t.y, t.z);
}
mat4 translate(float x, float y, float z) {
    mat4 m;
    m.setTranslate({x, y, z});
    return m;
}
dmat4 translate(const dvec3& t) {
    dmat4 m;
    m.setTranslate(t);
    return m;
}

mat4 scale(const vec3& s) {
    return scale(s.x, s.y, s.z);
}
mat4 scale(float x, float y, float z) {
    mat4 m;
    m.m00 = x;
    m.m11 = y;
    m.m22 = z;
    return m;
}
dmat4 scale(const dvec3& s) {
    dmat4 m;
    m.m00 = s.x;
    m.m11 = s.y;
    m.m22 = s.z;
    return m;
}

mat4 rotateX(float angle) {
    return rotate(vec3(1, 0, 0), angle);
}
mat4 rotateY(float angle) {
    return rotate(vec3(0, 1, 0), angle);
}
mat4 rotateZ(float angle) {
    return rotate(vec3(0, 0, 1), angle);
}
mat4 rotate(const vec3& axis, float angle) {
    return mat4(quat(axis, angle));
}
mat4 rotate(const quat& q) {
    return mat4(q);
}

mat4 perspective(float fovy, float aspect, float znear, float zfar) {
    // fovy is in degrees, and 90 gives f = 1. With znear 1 and zfar 3, m22 is -2 and m23 is -3, so
    // z = -1 maps to depth -1 and z = -3 to 3 / 3 = 1.
    const float f = 1.0f / std::tan(fovy * DEG2RAD * 0.5f);
    mat4 m;
    m.m00 = f / aspect;
    m.m11 = f;
    m.m22 = (zfar + znear) / (znear - zfar);
    m.m23 = 2.0f * zfar * znear / (znear - zfar);
    m.m32 = -1.0f;
    m.m33 = 0.0f;
    return m;
}

mat4 ortho(float left, float right, float bottom, float top, float znear, float zfar) {
    mat4 m;
    m.m00 = 2.0f / (right - left);
    m.m11 = 2.0f / (top - bottom);
    m.m22 = -2.0f / (zfar - znear);
    m.m03 = -(right + left) / (right - left);
    m.m13 = -(top + bottom) / (top - bottom);
    m.m23 = -(zfar + znear) / (zfar - znear);
    return m;
}

mat4 lookAt(const vec3& eye, const vec3& centre, const vec3& up) {
    return lookAtMatrix<vec3, mat4>(eye, centre, up);
}
dmat4 lookAt(const dvec3& eye, const dvec3& centre, const dvec3& up) {
    return lookAtMatrix<dvec3, dmat4>(eye, centre, up);
}

mat3 inverse(const mat3& m) {
    return invertMatrix<3>(m);
}
mat4 inverse(const mat4& m) {
    return invertMatrix<4>(m);
}
dmat4 inverse(const dmat4& m) {
    // Treats the matrix as p -> A * p + t, whose inverse is p -> inv(A) * p - inv(A) * t.
    // Inverting the 3x3 part in full also covers scale and shear.
    double a[3][3], inv[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] = m.get(r, c);
    if (!invert<3>(a, inv)) return dmat4();
    dmat4 result;
    for (int r = 0; r < 3; ++r) {
        double t = 0;
        for (int c = 0; c < 3; ++c) {
            result.set(r, c, inv[r][c]);
            t -= inv[r][c] * m.get(c, 3);
        }
        result.set(r, 3, t);
    }
    return result;
}

mat3 transpose(const mat3& m) {
    mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.set(i, j, m.get(j, i));
    return r;
}
mat4 transpose(const mat4& m) {
    mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.set(i, j, m.get(j, i));
    return r;
}

mat3 orthonormalize(const mat3& m) {
    mat3 r = m;
    orthonormalize3x3(r);
    return r;
}
mat4 orthonormalize(const mat4& m) {
    mat4 r = m;
    orthonormalize3x3(r);
    return r;
}
dmat4 orthonormalize(const dmat4& m) {
    dmat4 r = m;
    orthonormalize3x3(r);
    return r;
}

mat3 rotation(const mat4& m) {
    return mat3(m);
}
mat3 rotation(const dmat4& m) {
    return mat3(m);
}

mat3 composeRotationXYZ(const vec3& angles) {
    return mat3(rotateX(angles.x)) * mat3(rotateY(angles.y)) * mat3(rotateZ(angles.z));
}

// Undoes composeRotationXYZ, where m02 is the sine of y, and returns degrees. The clamp keeps
// rounding from pushing asin out of its domain. Within about 0.26 degrees of y = 90 or -90 the
// general formula loses x and z, so their joint turn goes into x: angles (30, 90, 20) come back as
// (50, 90, 0).
vec3 decomposeRotationXYZ(const mat3& m) {
    const float sy = clamp(m.m02, -1.0f, 1.0f);
    const float y = std::asin(sy);
    if (std::fabs(sy) < 0.99999f)
        return vec3(std::atan2(-m.m12, m.m22), y, std::atan2(-m.m01, m.m00)) * RAD2DEG;
    // Gimbal lock: x and z turn about the same axis; z is taken as 0.
    return vec3(std::atan2(sy * m.m10, m.m11), y, 0.0f) * RAD2DEG;
}

float getAngle(const vec3& v0, const vec3& v1) {
    const float d = dot(normalize(v0), normalize(v1));
    return std::acos(clamp(d, -1.0f, 1.0f)) * RAD2DEG;
}

float getAngle(const vec3& v0, const vec3& v1, const vec3& up) {
    const float angle = getAngle(v0, v1);
    // The sign tells the side: from (1, 0, 0) to (0, 1, 0) is 90 with up (0, 0, 1) and -90 with up
    // (0, 0, -1).
    return dot(cross(v0, v1), up) < 0 ? -angle : angle;
}

quat conjugate(const quat& q) {
    return {-q.x, -q.y, -q.z, q.w};
}

quat inverse(const quat& q) {
    const float n = dot(q, q);
    if (n == 0) return q;
    const quat c = conjugate(q);
    return {c.x / n, c.y / n, c.z / n, c.w / n};
}

float dot(const quat& a, const quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

quat normalize(const quat& q) {
    const float n = std::sqrt(dot(q, q));
    if (n == 0) return q;
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

quat slerp(const quat& q0, const quat& q1, float k) {
    float c = dot(q0, q1);
    quat to = q1;
    // q and -q are the same rotation, so flipping one end takes the shorter way round.
    if (c < 0) {
        c = -c;
        to = {-q1.x, -q1.y, -q1.z, -q1.w};
    }
    float k0 = 1.0f - k, k1 = k;
    // For nearly equal rotations the sine is close to zero and can't be divided by, and rounding
    // may even put c above 1. The linear weights serve there, and the final normalize restores
    // unit length.
    if (c < 0.9999f) {
        const float angle = std::acos(c);
        const float s = std::sin(angle);
        k0 = std::sin((1.0f - k) * angle) / s;
        k1 = std::sin(k * angle) / s;
    }
    return normalize(
        quat(q0.x * k0 + to.x * k1, q0.y * k0 + to.y * k1, q0.z * k0 + to.z * k1, q0.w * k0 + to.w * k1));
}

}  // namespace Math

namespace Geometry {
namespace {

template <class V, class T>
void closestPointsOnSegments(const V& p0, const V& p1, const V& q0, const V& q1, V& a, V& b) {
    // The points are p0 + d1 * s and q0 + d2 * t with s and t held in 0 to 1, so these are
    // segments and not endless lines. l1 and l2 are squared lengths; a segment at or below tiny
    // counts as a point.
    const V d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const T l1 = Math::dot(d1, d1), l2 = Math::dot(d2, d2), f = Math::dot(d2, r);
    const T tiny = T(1e-12);
    T s = 0, t = 0;
    if (l1 <= tiny && l2 <= tiny) {
        a = p0;
        b = q0;
        return;
    }
    if (l1 <= tiny) {
        t = Math::clamp(f / l2, T(0), T(1));
    } else {
        const T c = Math::dot(d1, r);
        if (l2 <= tiny) {
            s = Math::clamp(-c / l1, T(0), T(1));
        } else {
            const T e = Math::dot(d1, d2);
            const T denom = l1 * l2 - e * e;
            // denom is near zero for parallel segments, where many pairs are equally close; s = 0
            // picks a start.
            s = denom > tiny ? Math::clamp((e * f - c * l2) / denom, T(0), T(1)) : T(0);
            t = (e * s + f) / l2;
            // When t leaves the segment it is pinned to that end, and s has to be solved again for
            // the pinned point. For (0,0,0)-(2,0,0) and (3,1,0)-(3,5,0), t = -0.25 becomes 0 and s
            // stays 1, giving (2,0,0) and (3,1,0).
            if (t < 0) {
                t = 0;
                s = Math::clamp(-c / l1, T(0), T(1));
            } else if (t > 1) {
                t = 1;
                s = Math::clamp((e - c) / l1, T(0), T(1));
            }
        }
    }
    a = p0 + d1 * s;
    b = q0 + d2 * t;
}

}  // namespace

void getClosestPointsOnLines(const Math::vec3& p0, const Math::vec3& p1, const Math::vec3& q0,
                             const Math::vec3& q1, Math::vec3& a, Math::vec3& b) {
    closestPointsOnSegments<Math::vec3, float>(p0, p1, q0, q1, a, b);
}

void getClosestPointsOnLines(const Math::dvec3& p0, const Math::dvec3& p1, const Math::dvec3& q0,
                             const Math::dvec3& q1, Math::dvec3& a, Math::dvec3& b) {
    closestPointsOnSegments<Math::dvec3, double>(p0, p1, q0, q1, a, b);
}

}  // namespace Geometry
}  // namespace Unigine
