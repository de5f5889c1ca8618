/*
 * Builds the six planes of a camera's view volume and tests axis-aligned boxes against them. All
 * normals point into the volume, so a positive distance means the inner side of a plane. Each
 * plane also stores two corner masks derived from the signs of its normal, which let IntersectsBox
 * pick the deciding box corners without trying all eight.
 */
#include "core/tool/geometry/CameraRecords.h"

#include <cmath>

namespace ZKSmartTool {

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

void setMasks(SZKTLFrustumPlane& plane)
{
    // Bits 1, 2 and 4 stand for X, Y and Z. A normal of (0.6, -0.8, 0) gives positiveMask 5 and
    // negativeMask 2; a zero component counts as positive.
    plane.positiveMask = (plane.nx >= 0.0 ? 1u : 0u) | (plane.ny >= 0.0 ? 2u : 0u) | (plane.nz >= 0.0 ? 4u : 0u);
    plane.negativeMask = ~plane.positiveMask & 7u;
}

SZKTLFrustumPlane planeThrough(const CZKIMVector& normal, const CZKIMPosition& point)
{
    SZKTLFrustumPlane plane;
    plane.nx = normal.GetX();
    plane.ny = normal.GetY();
    plane.nz = normal.GetZ();
    // Chosen so that the distance is zero at `point`.
    plane.d = -(plane.nx * point.GetX() + plane.ny * point.GetY() + plane.nz * point.GetZ());
    setMasks(plane);
    return plane;
}

// The plane through the apex spanned by the rays to a and b.
SZKTLFrustumPlane sidePlane(const CZKIMPosition& apex, const CZKIMPosition& a, const CZKIMPosition& b)
{
    // The cross product makes the order of a and b decide which way the normal points; swapping
    // them would turn the plane inside out.
    return planeThrough(((a - apex) * (b - apex)).normalise(), apex);
}

// The box corner furthest along (bit set) or against each axis of the mask.
void cornerOf(std::uint32_t mask, const double minCorner[3], const double maxCorner[3], double corner[3])
{
    for (int axis = 0; axis < 3; ++axis)
        corner[axis] = (mask & (1u << axis)) ? maxCorner[axis] : minCorner[axis];
}

}  // namespace

SZKTLFrustum SZKTLFrustum::FromCamera(const ZKSmartPyramid::SZKTLCamera& camera)
{
    const CZKIMPosition& eye = camera.position;
    const CZKIMVector& dir = camera.direction;
    const CZKIMVector& up = camera.up;
    // `direction` must have unit length for the plane distances to hold, and `up` must be a unit
    // vector perpendicular to it, as it is used without correction.
    const CZKIMPosition farCentre = eye + dir * camera.farPlane;
    const CZKIMVector right = (dir * up).normalise();
    // fov is the full vertical angle in radians. With 90 degrees, a far plane at 100 and an aspect
    // of 1.5, the half height is 100 and the half width 150.
    const double halfHeight = std::tan(camera.fov / 2.0) * camera.farPlane;
    const double halfWidth = halfHeight * camera.aspect;
    const CZKIMPosition lowerLeft = farCentre - right * halfWidth - up * halfHeight;
    const CZKIMPosition lowerRight = farCentre + right * halfWidth - up * halfHeight;
    const CZKIMPosition upperRight = farCentre + right * halfWidth + up * halfHeight;
    const CZKIMPosition upperLeft = farCentre - right * halfWidth + up * halfHeight;

    SZKTLFrustum frustum;
    frustum.planes[kNear] = planeThrough(dir, eye + dir * camera.nearPlane);
    frustum.planes[kFar] = planeThrough(-dir, farCentre);
    frustum.planes[kLeft] = sidePlane(eye, lowerLeft, upperLeft);
    frustum.planes[kRight] = sidePlane(eye, upperRight, lowerRight);
    frustum.planes[kTop] = sidePlane(eye, upperLeft, upperRight);
    frustum.planes[kBottom] = sidePlane(eye, lowerRight, lowerLeft);
    return frustum;
}

bool SZKTLFrustum::IntersectsBox(const double minCorner[3], const double maxCorner[3]) const
{
    for (const SZKTLFrustumPlane& plane : planes) {
        double corner[3];
        // This corner has the smallest distance to the plane; if even it lies inside, the whole
        // box does and the plane cannot reject it.
        cornerOf(plane.negativeMask, minCorner, maxCorner, corner);
        if (plane.Distance(corner[0], corner[1], corner[2]) > 0.0)
            continue;
        // The corner with the largest distance: if it is outside, so is the box. A box touching
        // the plane is kept.
        cornerOf(plane.positiveMask, minCorner, maxCorner, corner);
        if (plane.Distance(corner[0], corner[1], corner[2]) < 0.0)
            return false;
    }
    // No single plane excludes the box. Near the edges of the volume this can also hold for a box
    // that lies just outside, so true means "may be visible".
    return true;
}

}  // namespace ZKSmartTool
