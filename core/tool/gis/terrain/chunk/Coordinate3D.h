#pragma once

namespace ctb {

// A mesh-tile vertex: x longitude and y latitude in degrees, z height in metres.
// Every arithmetic operation returns a new coordinate.
template <typename T>
struct Coordinate3D
{
    T x = 0;
    T y = 0;
    T z = 0;

    Coordinate3D() = default;
    Coordinate3D(T xValue, T yValue, T zValue) : x(xValue), y(yValue), z(zValue) {}

    bool operator==(const Coordinate3D& other) const { return x == other.x && y == other.y && z == other.z; }
    bool operator!=(const Coordinate3D& other) const { return !(*this == other); }

    // Component 0 is x, 1 is y, 2 is z.
    T& operator[](int index) { return index == 0 ? x : (index == 1 ? y : z); }
    const T& operator[](int index) const { return index == 0 ? x : (index == 1 ? y : z); }

    Coordinate3D operator+(T scalar) const { return {x + scalar, y + scalar, z + scalar}; }
    Coordinate3D operator+(const Coordinate3D& other) const { return {x + other.x, y + other.y, z + other.z}; }
    Coordinate3D operator-(T scalar) const { return {x - scalar, y - scalar, z - scalar}; }
    Coordinate3D operator-(const Coordinate3D& other) const { return {x - other.x, y - other.y, z - other.z}; }
    Coordinate3D operator*(T scalar) const { return {x * scalar, y * scalar, z * scalar}; }
    Coordinate3D operator*(const Coordinate3D& other) const { return {x * other.x, y * other.y, z * other.z}; }
    Coordinate3D operator/(T scalar) const { return {x / scalar, y / scalar, z / scalar}; }
    Coordinate3D operator/(const Coordinate3D& other) const { return {x / other.x, y / other.y, z / other.z}; }
};

}  // namespace ctb
