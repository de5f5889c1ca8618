/*
 * Computes projection depth remaps, conversions between directions and angles, and signed plane
 * distances. The box extents are built from the plane functions: two planes through the view point
 * are made, and the eight box corners are measured against both. All functions are free of state.
 */
#include "core/engine/wrap/value/SmallMath.h"

#include <algorithm>
#include <cmath>

using namespace Unigine::Math;

namespace ZKSmartUnigine {

namespace {

// Single-precision factors widened to double, not the exact 180 / pi and pi / 180:
// angles must come out as the system has always computed them.
constexpr double kRadiansToDegrees = 57.2957763671875;
constexpr double kDegreesToRadians = 0.01745329238474369;

// Since the extents start at 0, widening can only move the ends away from it, which keeps 0 inside
// each range.
void widen(double distance, double& lowest, double& highest) {
    lowest = std::min(lowest, distance);
    highest = std::max(highest, distance);
}

}  // namespace

// The rightmost factor acts first, so z becomes 0.5 * z + 0.5 * w: -w gives 0 and w stays w.
mat4 RemapProjectionDepth(const mat4& projection) {
    return translate(0.0f, 0.0f, 0.5f) * scale(1.0f, 1.0f, 0.5f) * projection;
}

dvec3 CvtDirectionToAngles(const dvec3& direction) {
    // The length in the xy plane is never negative, so the elevation stays within about -90 to 90
    // degrees.
    const double horizontal = std::hypot(direction.x, direction.y);
    return dvec3(std::atan2(direction.y, direction.x) * kRadiansToDegrees,
                 std::atan2(direction.z, horizontal) * kRadiansToDegrees, length(direction));
}

dvec3 CvtAnglesToDirection(const dvec3& angles) {
    const double azimuth = angles.x * kDegreesToRadians;
    const double elevation = angles.y * kDegreesToRadians;
    const double distance = angles.z;
    return dvec3(distance * std::cos(elevation) * std::cos(azimuth),
                 distance * std::cos(elevation) * std::sin(azimuth), distance * std::sin(elevation));
}

SZKUNPlane MakePlane(const dvec3& normal, const dvec3& point) {
    return SZKUNPlane{normalize(normal), point};
}

double GetPlaneDistance(const SZKUNPlane& plane, const dvec3& point) {
    return dot(plane.normal, point - plane.point);
}

SZKUNBoxPlaneExtents GetBoxPlaneExtents(const SZKUNPlane& viewPlane, const WorldBoundBox& box,
                                        const dvec3& up) {
    SZKUNBoxPlaneExtents extents;
    // The corners of an empty box lie at the ends of the double range.
    if (!box.isValid()) return extents;
    const SZKUNPlane upPlane = MakePlane(up, viewPlane.point);
    // The cross product is zero when up is parallel to the view normal; the plane's normal is then
    // zero and the side range stays 0.
    const SZKUNPlane sidePlane = MakePlane(cross(viewPlane.normal, up), viewPlane.point);
    // Bits 0, 1 and 2 of the counter choose the maximum in x, y and z: corner 5 is maximum x,
    // minimum y, maximum z.
    for (int corner = 0; corner < 8; ++corner) {
        const dvec3 p((corner & 1) ? box.maximum.x : box.minimum.x,
                      (corner & 2) ? box.maximum.y : box.minimum.y,
                      (corner & 4) ? box.maximum.z : box.minimum.z);
        widen(GetPlaneDistance(upPlane, p), extents.minUp, extents.maxUp);
        widen(GetPlaneDistance(sidePlane, p), extents.minSide, extents.maxSide);
    }
    return extents;
}

}  // namespace ZKSmartUnigine
