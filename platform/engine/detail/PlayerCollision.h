#pragma once

#include "platform/engine/MathLib.h"

namespace Unigine {
namespace detail {

// Distance from p0 to the first enabled Collision surface on the segment p0-p1; false on a miss.
bool collisionDistance(const Math::dvec3& p0, const Math::dvec3& p1, double& distance);
// The part of step that keeps a body at from radius short of the first Collision surface ahead.
Math::dvec3 sweepToCollision(const Math::dvec3& from, const Math::dvec3& step, double radius);

}  // namespace detail
}  // namespace Unigine
