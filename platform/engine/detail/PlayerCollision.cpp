/*
 * Answers how far a player can go before it meets a collision surface, using a single segment
 * query on the world.
 */
#include "platform/engine/detail/PlayerCollision.h"

#include <algorithm>

#include "platform/engine/World.h"

namespace Unigine {
namespace detail {

namespace {

// Players collide with every collision mask.
constexpr int PLAYER_COLLISION_MASK = ~0;

}  // namespace

// distance is written only on a hit.
bool collisionDistance(const Math::dvec3& p0, const Math::dvec3& p1, double& distance) {
    const Ptr<WorldIntersection> hit = WorldIntersection::create();
    if (!World::get()->getCollisionIntersection(p0, p1, PLAYER_COLLISION_MASK, hit)) return false;
    distance = Math::length(hit->getPoint() - p0);
    return true;
}

Math::dvec3 sweepToCollision(const Math::dvec3& from, const Math::dvec3& step, double radius) {
    const double length = Math::length(step);
    if (length <= 0.0) return step;
    const Math::dvec3 direction = step / length;
    double distance = 0.0;
    // Looks radius further than the step. With a step of 1, a radius of 0.5 and a hit at 1.2, the
    // result is 0.7 long; a hit at 0.3 gives 0, so the body stops but is not pushed back.
    if (!collisionDistance(from, from + direction * (length + radius), distance)) return step;
    return direction * std::clamp(distance - radius, 0.0, length);
}

}  // namespace detail
}  // namespace Unigine
