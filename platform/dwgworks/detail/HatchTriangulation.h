#pragma once

#include <array>
#include <vector>

#include "platform/dwgworks/detail/Drawing.h"

namespace DwgWorks::detail {

struct Triangulation
{
    std::vector<Point3> points;  // the loops' points, then points added at crossings
    std::vector<std::array<std::uint32_t, 3>> triangles;
};

// Fills the closed loops (xy plane, z kept from the first point) by the
// odd-winding rule, so an island inside a loop stays empty. False when the
// tessellator fails.
bool triangulateLoops(const std::vector<std::vector<Point3>>& loops, Triangulation& out);

}  // namespace DwgWorks::detail
