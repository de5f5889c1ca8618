/*
 * Moves a walking player: each updateMotion() turns it, walks it along the ground plane and then
 * applies jumping and gravity. The node's position is the feet, with the eye collisionHeight_
 * above them and collision tests starting at half that height. Vertical speed and the ground flag
 * carry over from one frame to the next, and a jump needs the flag set by the frame before.
 */
#include <cmath>

#include "platform/engine/Players.h"
#include "platform/engine/detail/PlayerCollision.h"

namespace Unigine {

namespace {

// Just short of 90 degrees, where the view would be parallel to the z axis.
constexpr float MAX_ACTOR_THETA = 89.9f;
constexpr float ACTOR_DEGREES = 57.29577951308232f;
constexpr float GRAVITY = 9.81f;
constexpr float JUMP_VELOCITY = 4.0f;

// 1, -1 or 0 for states of 0 and 1; opposite keys held together cancel out.
float axis(const Controls& controls, int plus, int minus) {
    return float(controls.getState(plus) - controls.getState(minus));
}

}  // namespace

PlayerActor::PlayerActor()
    : AnglePlayer(PLAYER_ACTOR, -MAX_ACTOR_THETA, MAX_ACTOR_THETA), body_(Ptr<Body>::adopt(new Body)) {
    applyAngles();
}

Ptr<PlayerActor> PlayerActor::create() {
    return Ptr<PlayerActor>::adopt(new PlayerActor);
}

Ptr<Node> PlayerActor::copyKind() const {
    Ptr<PlayerActor> copy = create();
    copyAnglePlayerState(*copy);
    copy->collision_ = collision_;
    copy->collisionRadius_ = collisionRadius_;
    copy->collisionHeight_ = collisionHeight_;
    copy->minVelocity_ = minVelocity_;
    copy->maxVelocity_ = maxVelocity_;
    copy->turning_ = turning_;
    copy->damping_ = damping_;
    // The copy has its own body, so only the enabled state is taken over. Vertical speed and the
    // ground flag are not copied.
    copy->body_->setEnabled(body_->isEnabled());
    return copy;
}

Math::dmat4 PlayerActor::getEyeTransform() const {
    Math::dmat4 eye = getWorldTransform();
    eye.setTranslate(getWorldPosition() + Math::dvec3(0, 0, collisionHeight_));
    return eye;
}

// Turning comes before walking so that the step follows this frame's heading, and falling starts
// from where the step ended. Without controls the player still falls.
void PlayerActor::updateMotion(float ifps) {
    const Ptr<Controls> controls = getControls();
    if (controls) {
        turnByMouse(*controls);
        turnByKeys(*controls, ifps);
        walk(*controls, ifps);
    }
    fall(controls && controls->getState(Controls::STATE_JUMP), ifps);
}

void PlayerActor::turnByKeys(const Controls& controls, float ifps) {
    const float turn = turning_ * ifps;
    const float heading = axis(controls, Controls::STATE_TURN_RIGHT, Controls::STATE_TURN_LEFT);
    const float pitch = axis(controls, Controls::STATE_TURN_DOWN, Controls::STATE_TURN_UP);
    if (heading != 0.0f) setPhiAngle(getPhiAngle() + heading * turn);
    if (pitch != 0.0f) setThetaAngle(getThetaAngle() + pitch * turn);
}

// Along the heading only: looking down does not slow the walk.
void PlayerActor::walk(const Controls& controls, float ifps) {
    const float phi = getPhiAngle() / ACTOR_DEGREES;
    // The heading grows clockwise seen from above: phi 0 faces +x with -y to the right, phi 90
    // faces -y.
    const Math::vec3 forward(std::cos(phi), -std::sin(phi), 0.0f), right(-std::sin(phi), -std::cos(phi), 0.0f);
    const Math::vec3 move = forward * axis(controls, Controls::STATE_FORWARD, Controls::STATE_BACKWARD) +
                            right * axis(controls, Controls::STATE_MOVE_RIGHT, Controls::STATE_MOVE_LEFT);
    // Normalising makes diagonal walking no faster than straight, but a zero vector has no
    // direction, so it must leave here.
    if (Math::length(move) <= 0.0f) return;
    const float velocity = controls.getState(Controls::STATE_RUN) ? maxVelocity_ : minVelocity_;
    const Math::dvec3 step(Math::normalize(move) * (velocity * ifps));
    const Math::dvec3 feet = getWorldPosition();
    if (!collision_) return setWorldPosition(feet + step);
    const Math::dvec3 waist(0, 0, collisionHeight_ * 0.5);
    setWorldPosition(feet + detail::sweepToCollision(feet + waist, step, collisionRadius_));
}

// Nothing holds an actor up while its collision is off, so then it does not fall.
void PlayerActor::fall(bool jump, float ifps) {
    if (!body_->isEnabled() || !collision_) {
        // Cleared so that falling starts from rest once collision is back on.
        verticalVelocity_ = 0.0f;
        ground_ = false;
        return;
    }
    if (ground_ && jump) verticalVelocity_ = JUMP_VELOCITY;
    // Speed is updated before the distance. At ifps 0.02 a jump gives 4 - 0.1962 = 3.8038, a rise
    // of about 0.076 in the first frame.
    verticalVelocity_ -= GRAVITY * ifps;
    const double drop = double(verticalVelocity_) * ifps;
    const Math::dvec3 feet = getWorldPosition();
    const Math::dvec3 waist = feet + Math::dvec3(0, 0, collisionHeight_ * 0.5);
    double distance = 0.0;
    // Tested only on the way down; otherwise the floor just left would end a jump at once. The
    // segment runs from the waist to the feet's next position, so a floor slightly above the feet
    // is found too and the feet are set on top of it.
    ground_ = verticalVelocity_ <= 0.0f &&
              detail::collisionDistance(waist, feet + Math::dvec3(0, 0, drop), distance);
    if (ground_) {
        verticalVelocity_ = 0.0f;
        setWorldPosition(waist - Math::dvec3(0, 0, distance));
        return;
    }
    setWorldPosition(feet + Math::dvec3(0, 0, drop));
}

}  // namespace Unigine
