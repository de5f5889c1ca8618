/*
 * Keeps a camera at a distance behind a target node, looking along the player's angles.
 * applyAngles() is the centre of it: it works out the position from target, anchor, angles and
 * distance, and pulls the camera in when something blocks the line. The setters that affect
 * placement run it at once, and updateMotion() runs it every frame to follow a moving target.
 */
#include <algorithm>

#include "platform/engine/Players.h"
#include "platform/engine/detail/NodeRegistry.h"
#include "platform/engine/detail/PlayerCollision.h"

namespace Unigine {

namespace {

constexpr float MAX_PERSECUTOR_THETA = 89.9f;

}  // namespace

PlayerPersecutor::PlayerPersecutor() : AnglePlayer(PLAYER_PERSECUTOR, -MAX_PERSECUTOR_THETA, MAX_PERSECUTOR_THETA) {
    applyAngles();
}

Ptr<PlayerPersecutor> PlayerPersecutor::create() {
    return Ptr<PlayerPersecutor>::adopt(new PlayerPersecutor);
}

// Writes the fields directly, since the setters would place the copy again after each one.
Ptr<Node> PlayerPersecutor::copyKind() const {
    Ptr<PlayerPersecutor> copy = create();
    copy->target_ = getTarget();
    copy->targetId_ = targetId_;
    copy->anchor_ = anchor_;
    copy->fixed_ = fixed_;
    copy->collision_ = collision_;
    copy->collisionRadius_ = collisionRadius_;
    copy->minDistance_ = minDistance_;
    copy->maxDistance_ = maxDistance_;
    copy->distance_ = distance_;
    copyAnglePlayerState(*copy);
    return copy;
}

void PlayerPersecutor::setTarget(const Ptr<Node>& target) {
    if (target.get() == this) {
        Log::error("PlayerPersecutor::setTarget(): a player cannot follow itself");
        return;
    }
    target_ = target;
    targetId_ = target ? target->getID() : 0;
    applyAngles();
}

// The target may be known by id alone. Each call then looks it up until the node is registered,
// and keeps the result in target_. An id that leads back to this player is ignored, as in
// setTarget().
Ptr<Node> PlayerPersecutor::getTarget() const {
    if (!target_ && targetId_ > 0)
        if (Node* found = detail::NodeRegistry::get().find(targetId_); found && found != this)
            target_ = Ptr<Node>::of(found);
    return target_;
}

void PlayerPersecutor::setAnchor(const Math::vec3& anchor) {
    anchor_ = anchor;
    applyAngles();
}

void PlayerPersecutor::setCollision(int collision) {
    collision_ = collision != 0;
    applyAngles();
}

void PlayerPersecutor::setCollisionRadius(float radius) {
    collisionRadius_ = radius;
    applyAngles();
}

void PlayerPersecutor::setMinDistance(float distance) {
    minDistance_ = distance;
    applyAngles();
}

void PlayerPersecutor::setMaxDistance(float distance) {
    maxDistance_ = distance;
    applyAngles();
}

void PlayerPersecutor::setDistance(float distance) {
    distance_ = distance;
    applyAngles();
}

void PlayerPersecutor::setMinThetaAngle(float theta) {
    minTheta_ = theta;
    // The angle is set again after the limit is stored, so that setThetaAngle() works with the new
    // value.
    setThetaAngle(getThetaAngle());
}

void PlayerPersecutor::setMaxThetaAngle(float theta) {
    maxTheta_ = theta;
    setThetaAngle(getThetaAngle());
}

// Overwrites any position set from outside while there is a target; without one the player stays
// where it is.
void PlayerPersecutor::applyAngles() {
    const Ptr<Node> target = getTarget();
    if (!target) return placeAt(getWorldPosition());
    const Math::dvec3 centre = target->getWorldPosition() + Math::dvec3(anchor_);
    const Math::dvec3 back = -Math::dvec3(getAngleDirection());
    // clamp needs its upper bound not below the lower one, so a minimum of 5 with a maximum of 3
    // acts as 5 to 5.
    double distance = std::clamp(double(distance_), double(minDistance_), double(std::max(minDistance_, maxDistance_)));
    double blocked = 0.0;
    if (collision_ && detail::collisionDistance(centre, centre + back * (distance + collisionRadius_), blocked))
        distance = std::clamp(blocked - collisionRadius_, 0.0, distance);
    placeAt(centre + back * distance);
}

void PlayerPersecutor::updateMotion(float) {
    // fixed_ stops only the mouse turning; the player goes on following its target.
    if (const Ptr<Controls> controls = getControls(); controls && !fixed_) turnByMouse(*controls);
    applyAngles();
}

}  // namespace Unigine
