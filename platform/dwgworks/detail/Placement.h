#pragma once

#include "platform/dwgworks/CDwgElement.h"
#include "platform/dwgworks/detail/Drawing.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace DwgWorks::detail {

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

// From the object coordinate system of an extrusion (arbitrary-axis rule) to
// world coordinates; a zero extrusion counts as (0, 0, 1).
CZKIMTransf ocsToWorld(const Point3& extrusion);

// A block's content into its insert's space: translate(-base), scale,
// MINSERT cell offset, rotate about z, translate(insertion point), OCS.
CZKIMTransf insertTransform(const Point3& base, const Point3& scale, double rotation, double cellX, double cellY,
                            const Point3& insertionPoint, const Point3& extrusion);

// The transform of 12 doubles, three rows of four.
CZKIMTransf rowsTransform(const Json& twelve);
// Non-uniform scale about the origin.
CZKIMTransf scaleTransform(double x, double y, double z);

DwgMatrix toDwgMatrix(const CZKIMTransf& transform);
Point3 apply(const CZKIMTransf& transform, const Point3& point);

}  // namespace DwgWorks::detail
