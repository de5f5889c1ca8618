#pragma once

#include "core/engine/interaction/player/SpectatorPlayerBase.h"

namespace ZKSmartUnigine {

// The free-fly camera: it orbits around and zooms towards its target, pans by
// offsets and ignores movement keys.
class CZKUNSpectorPlayer : public SpectatorPlayerBase {
public:
    // A new engine spectator with collision off and clip distances 0.001 to the far clip.
    CZKUNSpectorPlayer();
    // Adopts the spectator (the world's own player), keeping its clip distances.
    explicit CZKUNSpectorPlayer(const Unigine::Ptr<Unigine::PlayerSpectator>& spectator);

    void SetCameraHeading(float angle) override;
    void SetCameraPitch(float angle) override;
    // Moves the current engine player by the offset.
    void PanCamera(const Unigine::Math::dvec3& offset) override;
    // By 1 % of the distance to the target per unit; zooming out moves at
    // least 0.01 per unit.
    void ZoomCamera(float factor) override;
    // Orbits the target; a pitch beyond 89.9999 degrees either way is not
    // taken, the heading still is.
    void RotateCamera(float dPhi, float dTheta) override;
    void SetControlState(int state, bool on) override;
    bool Update() override;
};

}  // namespace ZKSmartUnigine
