/*
 * Flies the spectator from key states kept here: SetControlState only records them, and Update
 * turns the held ones into one step per frame. The controls do not receive the keys, so the engine
 * does not add a movement of its own for them. The skin and follow camera are brought along last,
 * once the new position is set.
 */
#include "core/engine/interaction/player/CZKUNSpectorRoamPlayer.h"

namespace ZKSmartUnigine {

using Unigine::Math::dvec3;
using Unigine::Math::quat;

namespace {

constexpr float kRoamNearClip = 0.001f;

}  // namespace

CZKUNSpectorRoamPlayer::CZKUNSpectorRoamPlayer() : SpectatorPlayerBase(Unigine::PlayerSpectator::create()) {
    m_spectator->setZNear(kRoamNearClip);
    m_spectator->setZFar(kFarClip);
    m_spectator->setCollision(0);
    AdoptEnginePlayer(m_spectator);
}

void CZKUNSpectorRoamPlayer::SetCameraHeading(float angle) {
    m_spectator->setPhiAngle(angle);
}

void CZKUNSpectorRoamPlayer::SetCameraPitch(float angle) {
    m_spectator->setThetaAngle(angle);
}

void CZKUNSpectorRoamPlayer::SetCollision(bool on) {
    SwitchCollision(on, 2.0f);
}

bool CZKUNSpectorRoamPlayer::IsCollision() {
    return IsSpectatorCollision();
}

void CZKUNSpectorRoamPlayer::SetControlState(int state, bool on) {
    // States outside the array are ignored. The turn states 6 and 7 are recorded, but Update does
    // not act on them.
    if (state >= 0 && state < kNumKeyStates) m_keyStates[state] = on;
}

bool CZKUNSpectorRoamPlayer::Update() {
    const float frame = Unigine::Game::get()->getIFps();
    // Scaling by the frame time keeps the speed independent of the frame rate. At 0.02 seconds per
    // frame, a minimum velocity of 2 gives a step of 0.04, and a maximum of 20 gives 0.4 while
    // running.
    const double step =
        frame * (m_keyStates[Unigine::Controls::STATE_RUN] ? m_spectator->getMaxVelocity() : m_spectator->getMinVelocity());
    const quat rotation = m_spectator->getWorldRotation();
    const dvec3 x = rotation * dvec3(1, 0, 0), y = rotation * dvec3(0, 1, 0), z = rotation * dvec3(0, 0, 1);
    // Forward is the camera's -z, up its +y.
    const struct {
        int state;
        dvec3 move;
    } moves[] = {
        {Unigine::Controls::STATE_FORWARD, -z},  {Unigine::Controls::STATE_BACKWARD, z},
        {Unigine::Controls::STATE_MOVE_LEFT, -x}, {Unigine::Controls::STATE_MOVE_RIGHT, x},
        {Unigine::Controls::STATE_JUMP, y},      {Unigine::Controls::STATE_CROUCH, -y},
    };
    dvec3 position = m_spectator->getWorldPosition();
    // Held keys add up: opposite ones cancel out, and forward with right moves about 1.41 steps
    // along the diagonal.
    for (const auto& move : moves)
        if (m_keyStates[move.state]) position += move.move * step;
    m_spectator->setWorldPosition(position);
    TrailSpectator();
    return true;
}

}  // namespace ZKSmartUnigine
