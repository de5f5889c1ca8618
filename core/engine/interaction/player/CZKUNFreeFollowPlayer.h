#pragma once

#include "core/engine/interaction/player/SpectatorPlayerBase.h"

namespace ZKSmartUnigine {

// The free-follow camera: the engine spectator moves itself from the control
// states and mouse movement, its skin and follow camera trail it.
class CZKUNFreeFollowPlayer : public SpectatorPlayerBase {
public:
    // A new engine spectator with collision on and the engine's clip distances.
    CZKUNFreeFollowPlayer();

    // Also places the skin and sizes the collision radius by it again.
    void SetSkinTransform(const Unigine::Math::dmat4& offset) override;
    // Radius: a quarter of the diagonal of the skin's box.
    void SetCollision(bool on) override;
    bool IsCollision() override;
    bool Update() override;
};

}  // namespace ZKSmartUnigine
