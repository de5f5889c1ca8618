#pragma once

#include <cstdint>

#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMVector.h"

namespace ZKSmartPyramid {

// A camera state: unit view direction, up vector, clip distances, the
// vertical field of view in radians and width over height.
struct SZKTLCamera
{
    ZKIM::GeometryPrimitiveResource::CZKIMPosition position;
    ZKIM::GeometryPrimitiveResource::CZKIMVector direction{0.0, 1.0, 0.0};
    ZKIM::GeometryPrimitiveResource::CZKIMVector up{0.0, 0.0, 1.0};
    double nearPlane = 0.0;
    double farPlane = 0.0;
    double fov = 0.0;
    double aspect = 1.0;
};

}  // namespace ZKSmartPyramid

namespace ZKSmartTool {

// One bounding plane of a frustum; its normal points inside, where
// n . p + d > 0. The masks hold bit 0, 1, 2 for the x, y, z components of
// the normal that are >= 0 (positive) and < 0 (negative).
struct SZKTLFrustumPlane
{
    double nx = 0.0;
    double ny = 0.0;
    double nz = 0.0;
    double d = 0.0;
    std::uint32_t positiveMask = 0;
    std::uint32_t negativeMask = 0;

    double Distance(double x, double y, double z) const { return nx * x + ny * y + nz * z + d; }
};

// The view volume of a camera: near, far, left, right, top and bottom planes.
struct SZKTLFrustum
{
    enum { kNear, kFar, kLeft, kRight, kTop, kBottom, kPlaneCount };

    SZKTLFrustumPlane planes[kPlaneCount];

    static SZKTLFrustum FromCamera(const ZKSmartPyramid::SZKTLCamera& camera);
    // True when the axis-aligned box lies inside or crosses the volume.
    bool IntersectsBox(const double minCorner[3], const double maxCorner[3]) const;
};

}  // namespace ZKSmartTool
