#pragma once

// The camera-player operations a tracker drives. Control states: 0 forward,
// 1 backward, 2 move left, 3 move right.
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMVector.h"

namespace ZKSmartUnigine {

class IZKUNTrackerPlayer {
public:
    virtual ~IZKUNTrackerPlayer() = default;
    virtual ZKIM::GeometryPrimitiveResource::CZKIMPosition GetActorPosition() const = 0;
    virtual void SetActorPosition(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& position) = 0;
    virtual ZKIM::GeometryPrimitiveResource::CZKIMVector GetActorDirection() const = 0;
    virtual void SetActorDirection(const ZKIM::GeometryPrimitiveResource::CZKIMVector& direction, bool flag) = 0;
    virtual bool GetControlState(int state) const = 0;
    virtual void SetControlState(int state, bool on) = 0;
    // When off, the tracker sets the actor's height from the path.
    virtual bool IsActorFlag() const = 0;
    // The actor's tuning value, opaque to the tracker.
    virtual void SetActorParam(double value) = 0;
    virtual double GetActorParam() const = 0;
    virtual void SetFollowView(bool follow) = 0;
    virtual void Update() = 0;
};

}  // namespace ZKSmartUnigine
