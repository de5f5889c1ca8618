#pragma once

// Small math the scene, the earth and the camera share: projection depth
// remap, direction and angle conversion, and plane distances for framing a box.
#include "platform/engine/MathLib.h"

namespace ZKSmartUnigine {

// A plane as its unit normal and a point on it.
struct SZKUNPlane {
    Unigine::Math::dvec3 normal;
    Unigine::Math::dvec3 point;
};

// Signed distances of a box from the up and side planes through a view point;
// every range contains 0, the view point itself.
struct SZKUNBoxPlaneExtents {
    double maxUp = 0;
    double minUp = 0;
    double maxSide = 0;
    double minSide = 0;
};

// translate(0, 0, 0.5) * scale(1, 1, 0.5) * projection: clip depth -w..w
// becomes 0..w, so a depth read back lies in 0..1.
Unigine::Math::mat4 RemapProjectionDepth(const Unigine::Math::mat4& projection);

// (azimuth degrees, elevation degrees, length); the zero vector gives (0, 0, 0).
// The degree factors are single-precision values widened to double.
Unigine::Math::dvec3 CvtDirectionToAngles(const Unigine::Math::dvec3& direction);
Unigine::Math::dvec3 CvtAnglesToDirection(const Unigine::Math::dvec3& angles);

// A zero normal stays zero, so every distance from that plane is 0.
SZKUNPlane MakePlane(const Unigine::Math::dvec3& normal, const Unigine::Math::dvec3& point);
// Positive on the side the normal points to.
double GetPlaneDistance(const SZKUNPlane& plane, const Unigine::Math::dvec3& point);
// The up plane has normal up, the side plane normal (view normal x up), both
// through the view-plane point. An empty box gives all zero.
SZKUNBoxPlaneExtents GetBoxPlaneExtents(const SZKUNPlane& viewPlane, const Unigine::Math::WorldBoundBox& box,
                                        const Unigine::Math::dvec3& up);

}  // namespace ZKSmartUnigine
