/*
 * Orbits, zooms and pans by placing the spectator directly, so each operation takes effect at once
 * and Update has nothing left to do. RotateCamera changes position and angles together, which
 * keeps the target at the same place in the view. The target comes from SetCameraTarget and should
 * be set before orbiting or zooming.
 */
#include "core/engine/interaction/player/CZKUNSpectorPlayer.h"

#include "core/engine/wrap/util/NodeUtils.h"

namespace ZKSmartUnigine {

using Unigine::Math::dvec3;
using Unigine::Math::quat;
using Unigine::Math::vec3;

namespace {

constexpr float kNearClip = 0.001f;
// Stays just short of 90 degrees, where the view would run parallel to z and the heading would
// lose its meaning.
constexpr float kMaxPitch = 89.9999f;

}  // namespace

CZKUNSpectorPlayer::CZKUNSpectorPlayer() : SpectatorPlayerBase(Unigine::PlayerSpectator::create()) {
    m_spectator->setZNear(kNearClip);
    m_spectator->setZFar(kFarClip);
    m_spectator->setCollision(0);
    AdoptEnginePlayer(m_spectator);
}

// A null spectator is replaced by a new one in the base constructor, so m_spectator can be used at
// once.
CZKUNSpectorPlayer::CZKUNSpectorPlayer(const Unigine::Ptr<Unigine::PlayerSpectator>& spectator)
    : SpectatorPlayerBase(spectator) {
    m_spectator->setCollision(0);
    AdoptEnginePlayer(m_spectator);
}

void CZKUNSpectorPlayer::SetCameraHeading(float angle) {
    m_spectator->setPhiAngle(angle);
}

void CZKUNSpectorPlayer::SetCameraPitch(float angle) {
    m_spectator->setThetaAngle(angle);
}

void CZKUNSpectorPlayer::PanCamera(const dvec3& offset) {
    if (const auto player = GetCurrentPlayer()) player->setWorldPosition(player->getWorldPosition() + offset);
}

void CZKUNSpectorPlayer::ZoomCamera(float factor) {
    const auto player = Unigine::Game::get()->getPlayer();
    if (!player) return;
    dvec3 position = player->getPosition();
    const dvec3 toTarget = m_target - position;
    float step = float(Unigine::Math::length(toTarget)) * 0.01f;
    // At 50 units from the target the step is 0.5, so a factor of 10 moves 5 closer. At 0.2 units
    // it is only 0.002, which slows the approach; zooming out raises it to 0.01 so that the camera
    // can get away again.
    if (factor < 0.0f && step < 0.01f) step = 0.01f;
    // At the target itself there is no direction to normalize, so the camera stays where it is in
    // both zoom directions.
    if (Unigine::Math::length(toTarget) <= 0.0) return;
    position += Unigine::Math::normalize(toTarget) * double(factor * step);
    player->setPosition(position);
}

void CZKUNSpectorPlayer::RotateCamera(float dPhi, float dTheta) {
    const float theta = m_spectator->getThetaAngle();
    const float phi = m_spectator->getPhiAngle();
    // The whole pitch step is dropped, not cut to the limit: 85 plus 10 stays at 85. With dTheta
    // at 0 the pitch turn of the offset below has no effect either.
    if (theta + dTheta > kMaxPitch || theta + dTheta < -kMaxPitch) dTheta = 0.0f;
    const vec3 right = m_spectator->getWorldRotation() * vec3(1, 0, 0);
    dvec3 offset = m_spectator->getWorldPosition() - m_target;
    // The offset turns with the view: raising the pitch turns it down about
    // the right axis, lowering the heading by dPhi counter-clockwise about z.
    // The pitch goes first, while the right axis is still the view's.
    offset = Unigine::Math::conjugate(quat(right, dTheta)) * offset;
    offset = quat(vec3(0, 0, 1), dPhi) * offset;
    m_spectator->setPhiAngle(phi - dPhi);
    m_spectator->setThetaAngle(theta + dTheta);
    m_spectator->setWorldPosition(m_target + offset);
}

void CZKUNSpectorPlayer::SetControlState(int, bool) {}

bool CZKUNSpectorPlayer::Update() {
    return true;
}

}  // namespace ZKSmartUnigine
