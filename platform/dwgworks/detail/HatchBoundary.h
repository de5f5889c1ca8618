#pragma once

#include <vector>

#include "platform/dwgworks/detail/Drawing.h"

namespace DwgWorks::detail {

// The boundary loops of a hatch in its OCS, at z = `elevation`: polyline paths
// with their bulges and edge paths (lines, circular and elliptic arcs, splines)
// as points, each loop without its closing point.
std::vector<std::vector<Point3>> hatchLoops(const Json& hatch, double elevation);

}  // namespace DwgWorks::detail
