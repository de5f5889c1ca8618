/*
 * Drives an engine actor as a player, with an optional skin model and an optional follow camera.
 * The actor holds the position, angles, speeds and collision shape, which the setters change at
 * once. Update() then carries its state over to the others: the skin takes the actor's transform
 * together with its own offset, and the follow camera takes the actor's angles.
 */
#include "core/engine/interaction/actor/CZKUNActorPlayer.h"

#include <cmath>

#include "core/engine/wrap/value/ValueConversions.h"

namespace ZKSmartUnigine {

using Unigine::Math::dvec3;
using Unigine::Math::vec3;

namespace {

constexpr float kTurning = 10000.0f;
constexpr float kDamping = 1.0f;
// SetActorDirection() treats a component of this size or smaller as zero.
constexpr float kZeroDirection = 1e-6f;

}  // namespace

CZKUNActorPlayer::CZKUNActorPlayer() : m_actor(Unigine::PlayerActor::create()) {
    m_actor->setZFar(kFarClip);
    m_actor->setTurning(kTurning);
    m_actor->setDamping(kDamping);
    AdoptEnginePlayer(m_actor);
}

dvec3 CZKUNActorPlayer::GetCameraPosition() {
    // The collision height is added to z: an actor at z 2 with height 1.5 has its camera at 3.5. A
    // change of that height therefore moves the camera too.
    return m_actor->getWorldPosition() + dvec3(0, 0, m_actor->getCollisionHeight());
}

void CZKUNActorPlayer::SetCameraHeading(float angle) {
    m_actor->setPhiAngle(angle);
}

void CZKUNActorPlayer::SetCameraPitch(float angle) {
    m_actor->setThetaAngle(angle);
}

void CZKUNActorPlayer::SetSkinTransform(const Unigine::Math::dmat4& offset) {
    m_skinOffset = offset;
    // The skin gets the bare offset here, so its box is measured without the actor's rotation; the
    // next Update() puts it back at the actor.
    if (m_skin) m_skin->SetTransform(CvtDMat4ToTransf(offset));
    // Setting the present state again leaves collision on or off as it was, but takes the shape
    // anew from the skin's box.
    SetCollision(IsCollision());
}

void CZKUNActorPlayer::SetActorPosition(const dvec3& position) {
    // The angles are saved and written back so that a move leaves heading and pitch unchanged.
    const float heading = m_actor->getPhiAngle(), pitch = m_actor->getThetaAngle();
    m_actor->setWorldPosition(position);
    m_actor->setPhiAngle(heading);
    m_actor->setThetaAngle(pitch);
}

dvec3 CZKUNActorPlayer::GetActorPosition() {
    return m_actor->getWorldPosition();
}

void CZKUNActorPlayer::SetActorDirection(const vec3& direction, bool freeFollow) {
    // A zero vector has no direction to turn to, so the actor keeps its view.
    if (std::fabs(direction.x) <= kZeroDirection && std::fabs(direction.y) <= kZeroDirection &&
        std::fabs(direction.z) <= kZeroDirection)
        return;
    const bool turnFollower = freeFollow && m_followCamera;
    if (turnFollower) m_followCamera->setFixed(0);
    m_actor->setViewDirection(direction);
    // The camera does not return to its former state but to the one of the view mode: free with
    // m_followView, fixed without it.
    if (turnFollower) m_followCamera->setFixed(!m_followView);
}

vec3 CZKUNActorPlayer::GetActorDirection() {
    return m_actor->getViewDirection();
}

float CZKUNActorPlayer::GetActorHeading() {
    return m_actor->getPhiAngle();
}

float CZKUNActorPlayer::GetActorPitch() {
    return m_actor->getThetaAngle();
}

void CZKUNActorPlayer::SetCollision(bool on) {
    // Kept so that the changes to the collision shape below cannot shift the actor; the last line
    // puts it back.
    const dvec3 position = m_actor->getWorldPosition();
    if (on) {
        m_actor->setCollision(1);
        const Unigine::Math::WorldBoundBox box = m_skin ? m_skin->GetWorldBoundBox() : Unigine::Math::WorldBoundBox();
        // Without a follow camera or a valid box, the radius and height stay as they are.
        if (m_followCamera && box.isValid()) {
            const dvec3 extent = box.maximum - box.minimum;
            const float diagonal = std::hypot(float(extent.x), float(extent.y));
            // The radius is a quarter of the box's horizontal diagonal: 3 by 4 gives a diagonal of
            // 5 and a radius of 1.25.
            m_actor->setCollisionRadius(diagonal / 2.0f * 0.5f);
            m_actor->setCollisionHeight(float(extent.z));
        }
    } else {
        m_actor->setCollision(0);
        m_actor->setCollisionRadius(0.0f);
    }
    SetActorPosition(position);
}

bool CZKUNActorPlayer::IsCollision() {
    return m_actor->getCollision() == 1;
}

void CZKUNActorPlayer::SetActorFlag(bool on) {
    m_actor->getBody()->setEnabled(on ? 1 : 0);
}

bool CZKUNActorPlayer::IsActorFlag() {
    return m_actor->getBody()->isEnabled() == 1;
}

float CZKUNActorPlayer::GetMoveSpeed() {
    // Reverses SetMoveSpeed() from the minimum velocity alone, so m_minSpeedFactor must not be
    // zero. With a factor of 0.5, speed 4 is stored as 2 and read back as 4.
    return m_actor->getMinVelocity() / m_minSpeedFactor;
}

void CZKUNActorPlayer::SetMoveSpeed(float speed) {
    m_actor->setMinVelocity(speed * m_minSpeedFactor);
    m_actor->setMaxVelocity(speed * m_maxSpeedFactor);
}

void CZKUNActorPlayer::SetActorParam(float value) {
    m_actor->setTurning(value);
}

float CZKUNActorPlayer::GetActorParam() {
    return m_actor->getTurning();
}

bool CZKUNActorPlayer::Update() {
    if (m_skin) {
        // The offset stands on the right, so it applies in the actor's own space and turns with
        // the actor.
        m_skin->SetTransform(CvtDMat4ToTransf(m_actor->getWorldTransform() * m_skinOffset));
        m_skin->Update();
    }
    // A fixed camera keeps its own angles, even in follow view.
    if (m_followCamera && m_followView && !m_followCamera->isFixed())
        FollowAngles(m_actor->getPhiAngle(), m_actor->getThetaAngle());
    return true;
}

}  // namespace ZKSmartUnigine
