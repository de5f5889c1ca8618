#pragma once

#include "platform/engine/detail/MathMatrices.h"

namespace Unigine {
namespace Math {

// Angles are in degrees; projections use GL clip space (depth -1..1).
mat4 translate(const vec3& t);
mat4 translate(float x, float y, float z);
dmat4 translate(const dvec3& t);
mat4 scale(const vec3& s);
mat4 scale(float x, float y, float z);
dmat4 scale(const dvec3& s);
mat4 rotateX(float angle);
mat4 rotateY(float angle);
mat4 rotateZ(float angle);
mat4 rotate(const vec3& axis, float angle);
mat4 rotate(const quat& q);

mat4 perspective(float fovy, float aspect, float znear, float zfar);
mat4 ortho(float left, float right, float bottom, float top, float znear, float zfar);
// World-to-camera transform: the camera looks along -z with +y up.
mat4 lookAt(const vec3& eye, const vec3& centre, const vec3& up);
dmat4 lookAt(const dvec3& eye, const dvec3& centre, const dvec3& up);

mat3 inverse(const mat3& m);
mat4 inverse(const mat4& m);
dmat4 inverse(const dmat4& m);
mat3 transpose(const mat3& m);
mat4 transpose(const mat4& m);
mat3 orthonormalize(const mat3& m);
mat4 orthonormalize(const mat4& m);
dmat4 orthonormalize(const dmat4& m);
// The 3x3 rotation-scale part.
mat3 rotation(const mat4& m);
mat3 rotation(const dmat4& m);

// R = rotateX(a.x) * rotateY(a.y) * rotateZ(a.z), and its inverse.
mat3 composeRotationXYZ(const vec3& angles);
vec3 decomposeRotationXYZ(const mat3& m);
// Unsigned angle between two vectors; with up, signed by the side of up the turn is on.
float getAngle(const vec3& v0, const vec3& v1);
float getAngle(const vec3& v0, const vec3& v1, const vec3& up);

quat conjugate(const quat& q);
quat inverse(const quat& q);
quat normalize(const quat& q);
float dot(const quat& a, const quat& b);
quat slerp(const quat& q0, const quat& q1, float k);

}  // namespace Math

namespace Geometry {
// Closest points a on segment p0-p1 and b on segment q0-q1.
void getClosestPointsOnLines(const Math::vec3& p0, const Math::vec3& p1, const Math::vec3& q0,
                             const Math::vec3& q1, Math::vec3& a, Math::vec3& b);
void getClosestPointsOnLines(const Math::dvec3& p0, const Math::dvec3& p1, const Math::dvec3& q0,
                             const Math::dvec3& q1, Math::dvec3& a, Math::dvec3& b);
}  // namespace Geometry
}  // namespace Unigine
