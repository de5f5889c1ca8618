#pragma once

// Hits on the engine world along a segment or under a screen position, on the
// current player. Screen positions are window pixels, y down. Every call makes
// its own intersection record; nothing is kept between calls.
//
// Without a current player the screen functions find nothing (null, false, 0).
// Points that come out non-finite (a ray parallel to the plane) are failures.
#include <cstdint>

#include "platform/engine/MathLib.h"
#include "platform/engine/Objects.h"

namespace ZKSmartUnigine {

// Every intersection bit but 8, the bit of the virtual objects.
constexpr std::int32_t kSceneIntersectionMask = std::int32_t(0xFFFFFFF7u);
constexpr std::int32_t kVirObjIntersectionMask = 8;

// The current player's ray through the pixel, from the viewer outward.
bool ScreenRay(std::int32_t x, std::int32_t y, Unigine::Math::dvec3& p0, Unigine::Math::dvec3& p1);

// The first object between p0 and p1 whose surfaces share a bit with mask.
// The point, when asked for, is written on a miss too (it means nothing then).
Unigine::Ptr<Unigine::Object> IntersectWorldBySegment(const Unigine::Math::dvec3& p0, const Unigine::Math::dvec3& p1,
                                                      Unigine::Math::dvec3* point, std::int32_t mask);
Unigine::Ptr<Unigine::Object> IntersectWorldByScreen(Unigine::Math::dvec3* point, std::int32_t mask, std::int32_t x,
                                                     std::int32_t y);
// True when the first object along the segment (all mask bits) is a static
// mesh, a terrain, a dynamic object or a mesh cluster; the point is written
// only then.
bool IntersectSceneBySegment(const Unigine::Math::dvec3& p0, const Unigine::Math::dvec3& p1,
                             Unigine::Math::dvec3& point);
// True when a terrain lies on the screen ray; the point is then the first
// scene hit along the ray, which may be an object in front of the terrain
// (unchanged when there is none).
bool PickTerrainByScreen(std::int32_t x, std::int32_t y, Unigine::Math::dvec3& point);
// IntersectSceneBySegment on the screen ray.
bool PickPointByScreen(std::int32_t x, std::int32_t y, Unigine::Math::dvec3& point);
// Where the screen ray meets the plane z = 0, with z replaced by height.
bool GetGroundPointByScreen(std::int32_t x, std::int32_t y, Unigine::Math::dvec3& point, float height);
// The point at the distance along the screen ray.
bool GetRayPointByScreen(std::int32_t x, std::int32_t y, Unigine::Math::dvec3& point, float distance);
// Where the screen ray meets the plane through planePoint facing the player's
// view direction.
bool GetPlanePointByScreen(std::int32_t x, std::int32_t y, const Unigine::Math::dvec3& planePoint,
                           Unigine::Math::dvec3& point);
// The object's own test of the segment on its surface 0, in its local space;
// non-zero on a hit. The point, when asked for, is written on a miss too.
std::int32_t IntersectObjectBySegment(const Unigine::Ptr<Unigine::Object>& object, const Unigine::Math::dvec3& p0,
                                      const Unigine::Math::dvec3& p1, Unigine::Math::dvec3* point);
std::int32_t IntersectObjectByScreen(const Unigine::Ptr<Unigine::Object>& object, Unigine::Math::dvec3* point,
                                     std::int32_t x, std::int32_t y);

}  // namespace ZKSmartUnigine
