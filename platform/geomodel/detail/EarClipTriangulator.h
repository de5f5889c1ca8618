#pragma once

#include <vector>

#include "platform/geomodel/CZKIMPosition.h"

namespace ZKIM {
namespace ALGORITHM {
namespace detail {

// Appends the triangles of one polygon (count indices into points, assumed
// valid) to triangles. The polygon is projected onto the plane of its Newell
// normal and cut by ear clipping; large polygons look for vertices inside a
// candidate ear through a z-order index, so the work grows close to n log n.
// Triangles run the way the polygon runs; a polygon without area gives none.
void triangulatePolygon(const std::vector<GeometryPrimitiveResource::CZKIMPosition>& points, const int* polygon,
                        int count, std::vector<int>& triangles);

}  // namespace detail
}  // namespace ALGORITHM
}  // namespace ZKIM
