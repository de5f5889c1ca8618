#pragma once

#include "core/engine/interaction/player/SpectatorPlayerBase.h"

namespace ZKSmartUnigine {

// The keyboard-roaming camera: held movement keys fly it along its own axes
// (forward along the view) at its velocity, the maximum one while running.
class CZKUNSpectorRoamPlayer : public SpectatorPlayerBase {
public:
    // A new engine spectator with collision off and clip distances 0.001 to the far clip.
    CZKUNSpectorRoamPlayer();

    void SetCameraHeading(float angle) override;
    void SetCameraPitch(float angle) override;
    // Radius: half the diagonal of the skin's box.
    void SetCollision(bool on) override;
    bool IsCollision() override;
    // Records states 0 to 15; the engine spectator's controls are not touched.
    void SetControlState(int state, bool on) override;
    bool Update() override;

private:
    static constexpr int kNumKeyStates = 16;
    bool m_keyStates[kNumKeyStates] = {};
};

}  // namespace ZKSmartUnigine
