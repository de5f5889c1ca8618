/*
 * Provides the exact, unchecked vector arithmetic on which the spatial code builds.
 */
#pragma once

#include <cmath>

namespace glm {

// Three coordinates of a point or a direction.
template <typename T>
struct Vec3 {
    T x = 0;
    T y = 0;
    T z = 0;

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(T s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(T s) const { return {x / s, y / s, z / s}; }
    // No tolerance applies, and a not-a-number coordinate makes a vector unequal even to itself.
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3& o) const { return !(*this == o); }

    T Dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    // Swapping the operands flips the sign: x cross y is +z, y cross x is -z.
    Vec3 Cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    T Length() const { return std::sqrt(Dot(*this)); }
};

}  // namespace glm
