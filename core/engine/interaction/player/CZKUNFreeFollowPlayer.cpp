/*
 * Leaves movement to the engine spectator, which reads the controls bound to it in the
 * constructor; Update only brings the skin and follow camera after it.
 */
#include "core/engine/interaction/player/CZKUNFreeFollowPlayer.h"

#include "core/engine/wrap/value/ValueConversions.h"

namespace ZKSmartUnigine {

CZKUNFreeFollowPlayer::CZKUNFreeFollowPlayer() : SpectatorPlayerBase(Unigine::PlayerSpectator::create()) {
    m_spectator->setCollision(1);
    AdoptEnginePlayer(m_spectator);
}

void CZKUNFreeFollowPlayer::SetSkinTransform(const Unigine::Math::dmat4& offset) {
    m_skinOffset = offset;
    if (m_skin) m_skin->SetTransform(CvtDMat4ToTransf(offset));
    // Setting the state already in force still has an effect: it measures the skin's box again
    // after the skin has moved.
    SetCollision(IsCollision());
}

void CZKUNFreeFollowPlayer::SetCollision(bool on) {
    SwitchCollision(on, 4.0f);
}

bool CZKUNFreeFollowPlayer::IsCollision() {
    return IsSpectatorCollision();
}

bool CZKUNFreeFollowPlayer::Update() {
    TrailSpectator();
    return true;
}

}  // namespace ZKSmartUnigine
