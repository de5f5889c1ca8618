/*
 * Turns window pixels into world rays of the current player and intersects them with scene objects
 * or a view-facing plane. The two screen picks share one ray helper and fall back to an empty
 * result or the given plane point when there is no player; the segment pick takes its ends
 * directly.
 */
#include "core/engine/interaction/controller/ScreenPicks.h"

#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/World.h"

namespace ZKSmartUnigine {
namespace navigation {

using Unigine::Ptr;
using Unigine::Math::dvec3;

namespace {

bool ScreenRay(int x, int y, dvec3& p0, dvec3& p1) {
    const Ptr<Unigine::Player> player = GetCurrentPlayer();
    if (!player) return false;
    player->getDirectionFromScreen(p0, p1, x, y, -1, -1);
    return true;
}

}  // namespace

Ptr<Unigine::Object> PickObjectByScreen(int x, int y, int mask, dvec3& point) {
    dvec3 p0, p1;
    if (!ScreenRay(x, y, p0, p1)) return {};
    const auto hit = Unigine::WorldIntersection::create();
    const Ptr<Unigine::Object> object = Unigine::World::get()->getIntersection(p0, p1, mask, hit);
    if (object) point = hit->getPoint();
    return object;
}

dvec3 ViewPlanePointByScreen(int x, int y, const dvec3& planePoint) {
    dvec3 p0, p1;
    if (!ScreenRay(x, y, p0, p1)) return planePoint;
    const dvec3 normal(GetCurrentPlayer()->getViewDirection());
    const double along = Unigine::Math::dot(p1 - p0, normal);
    // A ray parallel to the plane never meets it.
    if (along == 0.0) return planePoint;
    // With depths of 0 and 100 at the ends and the plane at 25, t is 0.25; it is not clamped to
    // the segment.
    const double t = Unigine::Math::dot(planePoint - p0, normal) / along;
    return p0 + (p1 - p0) * t;
}

bool PickSceneBySegment(const dvec3& p0, const dvec3& p1, dvec3& point) {
    const auto hit = Unigine::WorldIntersection::create();
    const Ptr<Unigine::Object> object = Unigine::World::get()->getIntersection(p0, p1, -1, hit);
    if (!object) return false;
    // The kind is tested after the hit, so another object in front hides terrain behind it.
    const bool scene = Unigine::ObjectMeshStatic::cast(object) || Unigine::ObjectTerrain::cast(object) ||
                       Unigine::ObjectDynamic::cast(object) || Unigine::ObjectMeshCluster::cast(object);
    if (scene) point = hit->getPoint();
    return scene;
}

}  // namespace navigation
}  // namespace ZKSmartUnigine
