/*
 * Turns screen positions into world segments and answers what they hit or where they cross a
 * plane. The other screen functions begin with ScreenRay and give up when it fails, then either
 * query the engine along the segment or solve for the point themselves. The solving functions
 * compute into a local value and write the caller's point only once it is finite.
 */
#include "core/engine/wrap/intersect/WorldIntersect.h"

#include <cmath>

#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/World.h"

namespace ZKSmartUnigine {

using Unigine::Ptr;
using Unigine::Math::dmat4;
using Unigine::Math::dvec3;
using Unigine::Math::vec3;

namespace {

bool IsFinite(const dvec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool IsSceneKind(const Ptr<Unigine::Object>& object) {
    return Unigine::ObjectMeshStatic::cast(object) || Unigine::ObjectTerrain::cast(object) ||
           Unigine::ObjectDynamic::cast(object) || Unigine::ObjectMeshCluster::cast(object);
}

}  // namespace

bool ScreenRay(std::int32_t x, std::int32_t y, dvec3& p0, dvec3& p1) {
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    if (!player) return false;
    player->getDirectionFromScreen(p0, p1, x, y, -1, -1);
    return true;
}

Ptr<Unigine::Object> IntersectWorldBySegment(const dvec3& p0, const dvec3& p1, dvec3* point, std::int32_t mask) {
    const auto hit = Unigine::WorldIntersection::create();
    Ptr<Unigine::Object> object = Unigine::World::get()->getIntersection(p0, p1, mask, hit);
    if (point) *point = hit->getPoint();
    return object;
}

Ptr<Unigine::Object> IntersectWorldByScreen(dvec3* point, std::int32_t mask, std::int32_t x, std::int32_t y) {
    dvec3 p0, p1;
    if (!ScreenRay(x, y, p0, p1)) return {};
    return IntersectWorldBySegment(p0, p1, point, mask);
}

bool IntersectSceneBySegment(const dvec3& p0, const dvec3& p1, dvec3& point) {
    const auto hit = Unigine::WorldIntersection::create();
    // Mask -1 has all bits set. Only the first hit is judged, so another kind of object in front
    // hides a mesh behind it.
    const Ptr<Unigine::Object> object = Unigine::World::get()->getIntersection(p0, p1, -1, hit);
    if (!object || !IsSceneKind(object)) return false;
    point = hit->getPoint();
    return true;
}

bool PickTerrainByScreen(std::int32_t x, std::int32_t y, dvec3& point) {
    dvec3 p0, p1;
    if (!ScreenRay(x, y, p0, p1)) return false;
    Unigine::Vector<Ptr<Unigine::Object>> objects;
    // This query lists the objects along the ray, so a terrain counts even when something stands
    // before it. The later segment query only supplies the point, and its result is dropped
    // because the terrain alone decides.
    if (!Unigine::World::get()->getIntersection(p0, p1, objects)) return false;
    for (const Ptr<Unigine::Object>& object : objects) {
        if (!Unigine::ObjectTerrain::cast(object)) continue;
        IntersectSceneBySegment(p0, p1, point);
        return true;
    }
    return false;
}

bool PickPointByScreen(std::int32_t x, std::int32_t y, dvec3& point) {
    dvec3 p0, p1;
    if (!ScreenRay(x, y, p0, p1)) return false;
    return IntersectSceneBySegment(p0, p1, point);
}

bool GetGroundPointByScreen(std::int32_t x, std::int32_t y, dvec3& point, float height) {
    dvec3 p0, p1;
    if (!ScreenRay(x, y, p0, p1)) return false;
    // Solves z = 0 on the line: from z 10 down to -10, t is 0.5. A level ray divides by zero, and
    // IsFinite catches the resulting infinity or NaN. height replaces z afterwards and does not
    // affect t.
    const double t = -p0.z / (p1.z - p0.z);
    const dvec3 ground(p0.x + t * (p1.x - p0.x), p0.y + t * (p1.y - p0.y), double(height));
    if (!IsFinite(ground)) return false;
    point = ground;
    return true;
}

bool GetRayPointByScreen(std::int32_t x, std::int32_t y, dvec3& point, float distance) {
    dvec3 p0, p1;
    if (!ScreenRay(x, y, p0, p1)) return false;
    // Normalising makes distance a length in world units instead of a fraction of the segment.
    const dvec3 along = p0 + Unigine::Math::normalize(p1 - p0) * double(distance);
    if (!IsFinite(along)) return false;
    point = along;
    return true;
}

bool GetPlanePointByScreen(std::int32_t x, std::int32_t y, const dvec3& planePoint, dvec3& point) {
    dvec3 p0, p1;
    if (!ScreenRay(x, y, p0, p1)) return false;
    const dvec3 normal(GetCurrentPlayer()->getViewDirection());
    // Both dot products measure depth along the view direction: a plane 5 ahead of p0 and a p1 20
    // ahead give t = 0.25. The length of normal cancels out.
    const double t = Unigine::Math::dot(planePoint - p0, normal) / Unigine::Math::dot(p1 - p0, normal);
    const dvec3 onPlane = p0 + (p1 - p0) * t;
    if (!IsFinite(onPlane)) return false;
    point = onPlane;
    return true;
}

std::int32_t IntersectObjectBySegment(const Ptr<Unigine::Object>& object, const dvec3& p0, const dvec3& p1,
                                      dvec3* point) {
    if (!object) return 0;
    const dmat4 transform = object->getWorldTransform();
    const dmat4 inverse = Unigine::Math::inverse(transform);
    // The inverse is applied in double precision and only the local result is narrowed to float,
    // so large world coordinates lose little.
    const vec3 local0(inverse * p0);
    const vec3 local1(inverse * p1);
    vec3 localHit;
    const int result = object->getIntersection(local0, local1, &localHit, nullptr, nullptr, nullptr, 0);
    if (point) *point = transform * dvec3(localHit);
    return result;
}

std::int32_t IntersectObjectByScreen(const Ptr<Unigine::Object>& object, dvec3* point, std::int32_t x,
                                     std::int32_t y) {
    dvec3 p0, p1;
    if (!ScreenRay(x, y, p0, p1)) return 0;
    return IntersectObjectBySegment(object, p0, p1, point);
}

}  // namespace ZKSmartUnigine
