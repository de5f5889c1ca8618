#pragma once

namespace ctb {

// A point of the heightfield grid or of a raster.
template <typename T>
struct Coordinate
{
    T x = 0;
    T y = 0;

    Coordinate() = default;
    Coordinate(T xValue, T yValue) : x(xValue), y(yValue) {}

    bool operator==(const Coordinate& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Coordinate& other) const { return !(*this == other); }
};

}  // namespace ctb
