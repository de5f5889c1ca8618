#pragma once

#include "core/engine/interaction/tracker/IZKUNTrackerPlayer.h"
#include "platform/engine/Players.h"

namespace ZKSmartUnigine {

// The tracker's operations on a bare engine walking actor and its controls:
// the engine walks the actor along its heading while forward is on.
class CZKUNTrackerActor : public IZKUNTrackerPlayer {
public:
    explicit CZKUNTrackerActor(const Unigine::Ptr<Unigine::PlayerActor>& actor);

    ZKIM::GeometryPrimitiveResource::CZKIMPosition GetActorPosition() const override;
    void SetActorPosition(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position) override;
    ZKIM::GeometryPrimitiveResource::CZKIMVector GetActorDirection() const override;
    void SetActorDirection(const ZKIM::GeometryPrimitiveResource::CZKIMVector& direction, bool flag) override;
    bool GetControlState(int state) const override;
    void SetControlState(int state, bool on) override;
    bool IsActorFlag() const override { return actorFlag_; }
    void SetActorFlag(bool flag) { actorFlag_ = flag; }
    void SetActorParam(double value) override { actorParam_ = value; }
    double GetActorParam() const override { return actorParam_; }
    void SetFollowView(bool follow) override { followView_ = follow; }
    bool IsFollowView() const { return followView_; }
    // The engine moves the actor itself.
    void Update() override {}

private:
    Unigine::Ptr<Unigine::PlayerActor> actor_;
    Unigine::Ptr<Unigine::Controls> controls_;
    bool actorFlag_ = false;
    double actorParam_ = 10000.0;
    bool followView_ = false;
};

}  // namespace ZKSmartUnigine
