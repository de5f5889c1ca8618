#pragma once

#include "core/engine/interaction/player/CZKUNPlayer.h"

namespace ZKSmartUnigine {

// What the players over an engine spectator share: the move speed as a factor
// on the spectator's velocities, the collision switch sized by the skin, and
// the skin and follow camera trailing the spectator.
class SpectatorPlayerBase : public CZKUNPlayer {
public:
    float GetMoveSpeed() override;
    void SetMoveSpeed(float speed) override;

protected:
    // Wraps the given spectator, or a new one when the handle is empty.
    explicit SpectatorPlayerBase(const Unigine::Ptr<Unigine::PlayerSpectator>& spectator);

    // Radius: the diagonal of the skin's box over radiusDivisor; without a
    // skin, or with a skin of no extent, the spectator keeps its radius.
    void SwitchCollision(bool on, float radiusDivisor);
    bool IsSpectatorCollision() const;
    // The skin moves to the spectator and animates; the free follow camera
    // takes the spectator's angles.
    void TrailSpectator();

    Unigine::Ptr<Unigine::PlayerSpectator> m_spectator;
};

}  // namespace ZKSmartUnigine
