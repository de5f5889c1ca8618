#pragma once

#include "platform/engine/detail/MathVectors.h"

namespace Unigine {
namespace Math {

struct quat;
struct mat4;
struct dmat4;

// Matrices act on column vectors: A * B applies B first. Elements are named
// m<row><column>; storage is column by column.
struct mat3 {
    float m00 = 1, m10 = 0, m20 = 0;
    float m01 = 0, m11 = 1, m21 = 0;
    float m02 = 0, m12 = 0, m22 = 1;

    mat3() = default;
    explicit mat3(const mat4& m);
    explicit mat3(const dmat4& m);
    explicit mat3(const quat& q);

    float get(int row, int column) const { return (&m00)[column * 3 + row]; }
    void set(int row, int column, float v) { (&m00)[column * 3 + row] = v; }
    vec3 getColumn(int column) const { return {get(0, column), get(1, column), get(2, column)}; }
    void setColumn(int column, const vec3& v) {
        for (int r = 0; r < 3; ++r) set(r, column, v[r]);
    }
    static const mat3 IDENTITY;
};

struct mat4 {
    float m00 = 1, m10 = 0, m20 = 0, m30 = 0;
    float m01 = 0, m11 = 1, m21 = 0, m31 = 0;
    float m02 = 0, m12 = 0, m22 = 1, m32 = 0;
    float m03 = 0, m13 = 0, m23 = 0, m33 = 1;

    mat4() = default;
    explicit mat4(const mat3& m);
    // Adds the row (0, 0, 0, 1).
    explicit mat4(const dmat4& m);
    explicit mat4(const quat& q);

    float get(int row, int column) const { return (&m00)[column * 4 + row]; }
    void set(int row, int column, float v) { (&m00)[column * 4 + row] = v; }
    const float* get() const { return &m00; }
    vec3 getTranslate() const { return {m03, m13, m23}; }
    void setTranslate(const vec3& t) {
        m03 = t.x;
        m13 = t.y;
        m23 = t.z;
    }
    vec4 getColumn(int column) const {
        return {get(0, column), get(1, column), get(2, column), get(3, column)};
    }
    vec4 getRow(int row) const { return {get(row, 0), get(row, 1), get(row, 2), get(row, 3)}; }
    static const mat4 IDENTITY;
};

// Affine 3x4 matrix in doubles; it has no fourth row.
struct dmat4 {
    double m00 = 1, m10 = 0, m20 = 0;
    double m01 = 0, m11 = 1, m21 = 0;
    double m02 = 0, m12 = 0, m22 = 1;
    double m03 = 0, m13 = 0, m23 = 0;

    dmat4() = default;
    // Drops the fourth row.
    explicit dmat4(const mat4& m);
    explicit dmat4(const mat3& m);
    explicit dmat4(const quat& q);

    double get(int row, int column) const { return (&m00)[column * 3 + row]; }
    void set(int row, int column, double v) { (&m00)[column * 3 + row] = v; }
    dvec3 getTranslate() const { return {m03, m13, m23}; }
    void setTranslate(const dvec3& t) {
        m03 = t.x;
        m13 = t.y;
        m23 = t.z;
    }
    static const dmat4 IDENTITY;
};

struct quat {
    float x = 0, y = 0, z = 0, w = 1;

    quat() = default;
    quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Rotation by angle degrees about axis.
    quat(const vec3& axis, float angle);
    explicit quat(const mat3& m);
    explicit quat(const mat4& m);
    explicit quat(const dmat4& m);

    mat3 getMat3() const { return mat3(*this); }
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    static const quat IDENTITY;
};

mat3 operator*(const mat3& a, const mat3& b);
vec3 operator*(const mat3& m, const vec3& v);
mat4 operator*(const mat4& a, const mat4& b);
vec4 operator*(const mat4& m, const vec4& v);
// Affine: the point v with w = 1, fourth row ignored.
vec3 operator*(const mat4& m, const vec3& v);
dmat4 operator*(const dmat4& a, const dmat4& b);
dvec3 operator*(const dmat4& m, const dvec3& v);
dvec4 operator*(const dmat4& m, const dvec4& v);
// The 3x3 part only, so v * W + translation is the transformed point.
vec3 operator*(const vec3& v, const dmat4& m);
bool operator==(const mat4& a, const mat4& b);
bool operator==(const dmat4& a, const dmat4& b);

// Matrix order: a * b rotates by b first.
quat operator*(const quat& a, const quat& b);
// Rotates v by q.
vec3 operator*(const quat& q, const vec3& v);
dvec3 operator*(const quat& q, const dvec3& v);
// Rotates v by the conjugate of q.
vec3 operator*(const vec3& v, const quat& q);
bool operator==(const quat& a, const quat& b);

}  // namespace Math
}  // namespace Unigine
