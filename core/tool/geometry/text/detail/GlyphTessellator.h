#pragma once

#include <vector>

#include "platform/zkg/SZKLGZkgGeoTrangle.h"

namespace ZKSmartTool {
namespace detail {

struct ContourPoint
{
    long x = 0;
    long y = 0;
};
using Contour = std::vector<ContourPoint>;

// Fills the area of the contours with triangles by the positive winding rule,
// orienting the whole outline so that its total area counts positive (TrueType
// outer contours run clockwise). Appends positions (z = 0) and indices to `set`;
// false when the tessellator reports an error.
bool TessellateContours(const std::vector<Contour>& contours, ZKSmartZkg::SZKLGZkgGeoTrangle& set);

}  // namespace detail
}  // namespace ZKSmartTool
