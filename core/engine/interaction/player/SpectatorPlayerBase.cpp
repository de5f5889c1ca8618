/*
 * Holds what the spectator cameras share: speed, collision radius and the parts that trail the
 * camera. Move speed is not stored but kept in the spectator's velocities, and a derived Update
 * calls TrailSpectator to bring the skin and follow camera up to date.
 */
#include "core/engine/interaction/player/SpectatorPlayerBase.h"

#include "core/engine/wrap/value/ValueConversions.h"

namespace ZKSmartUnigine {

using Unigine::Math::dvec3;

SpectatorPlayerBase::SpectatorPlayerBase(const Unigine::Ptr<Unigine::PlayerSpectator>& spectator)
    : m_spectator(spectator ? spectator : Unigine::PlayerSpectator::create()) {}

float SpectatorPlayerBase::GetMoveSpeed() {
    // Undoes the scaling of SetMoveSpeed: with factors 1 and 10, a speed of 3 sets velocities 3
    // and 30 and reads back as 3 / 1.
    return m_spectator->getMinVelocity() / m_minSpeedFactor;
}

void SpectatorPlayerBase::SetMoveSpeed(float speed) {
    m_spectator->setMinVelocity(speed * m_minSpeedFactor);
    m_spectator->setMaxVelocity(speed * m_maxSpeedFactor);
}

void SpectatorPlayerBase::SwitchCollision(bool on, float radiusDivisor) {
    if (!on) {
        m_spectator->setCollision(0);
        m_spectator->setCollisionRadius(0.0f);
        return;
    }
    m_spectator->setCollision(1);
    // Without a skin or a valid box, collision is on but the radius stays as it was, which is 0
    // after switching off.
    if (!m_skin) return;
    const Unigine::Math::WorldBoundBox box = m_skin->GetWorldBoundBox();
    if (!box.isValid()) return;
    // A box diagonal of 2 gives a radius of 0.5 with divisor 4 and 1 with divisor 2.
    m_spectator->setCollisionRadius(float(Unigine::Math::length(box.maximum - box.minimum) / radiusDivisor));
}

bool SpectatorPlayerBase::IsSpectatorCollision() const {
    return m_spectator->getCollision() == 1;
}

void SpectatorPlayerBase::TrailSpectator() {
    if (m_skin) {
        // Passes on the position only, so the skin does not tilt or turn with the camera.
        m_skin->SetTransform(CvtDMat4ToTransf(Unigine::Math::translate(m_spectator->getWorldPosition())));
        m_skin->Update();
    }
    if (m_followCamera && m_followView) FollowAngles(m_spectator->getPhiAngle(), m_spectator->getThetaAngle());
}

}  // namespace ZKSmartUnigine
