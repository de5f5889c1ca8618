/*
 * Lets the tracker drive a controller's camera player through the interface it also uses for other
 * actors. Calls go straight to the player and nothing is cached, so the tracker reads back
 * whatever the controller has changed in between.
 */
#pragma once

#include "core/engine/interaction/player/CZKUNPlayer.h"
#include "core/engine/interaction/tracker/IZKUNTrackerPlayer.h"

namespace ZKSmartUnigine {

// The tracker's operations on a camera player of the controller; the player
// is not owned.
class CZKUNTrackerPlayer : public IZKUNTrackerPlayer {
public:
    // The pointer is used without a null check, so it must stay valid as long as calls are made.
    explicit CZKUNTrackerPlayer(CZKUNPlayer* player) : player_(player) {}

    ZKIM::GeometryPrimitiveResource::CZKIMPosition GetActorPosition() const override;
    void SetActorPosition(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position) override;
    ZKIM::GeometryPrimitiveResource::CZKIMVector GetActorDirection() const override;
    void SetActorDirection(const ZKIM::GeometryPrimitiveResource::CZKIMVector& direction, bool flag) override;
    bool GetControlState(int state) const override { return player_->GetControlState(state); }
    void SetControlState(int state, bool on) override { player_->SetControlState(state, on); }
    bool IsActorFlag() const override { return player_->IsActorFlag(); }
    // The player takes a float: 100000 passes exactly, other values may be rounded.
    void SetActorParam(double value) override { player_->SetActorParam(float(value)); }
    double GetActorParam() const override { return player_->GetActorParam(); }
    void SetFollowView(bool follow) override { player_->SetFollowView(follow); }
    // The controller updates its player itself.
    void Update() override {}

private:
    CZKUNPlayer* player_;
};

}  // namespace ZKSmartUnigine
