#pragma once

#include <functional>

#include "platform/geomodel/CZKIMPolyline3D.h"

namespace ZKSmartUnigine {

class CZKUNPlayer;

// Walks the walking-actor player along a 3D path. States: 0 idle, 1 running,
// 2 paused, 3 stopped.
class IZKUNTracker {
public:
    virtual ~IZKUNTracker() = default;
    virtual bool IsReverse() = 0;
    virtual void SetReverse(bool reverse) = 0;
    virtual bool IsLoop() = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual void SetFollowView(bool followView) = 0;
    virtual void RefreshWalkerFlags() = 0;
    // Running or paused.
    virtual bool IsActive() = 0;
    virtual int GetState() = 0;
    virtual void SetState(int state) = 0;
    virtual void SetPath(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D& path) = 0;
    // The per-frame step.
    virtual void Update() = 0;
    // Called with false when the end of the path is reached.
    virtual void SetFinishCallback(std::function<void(bool)> callback) = 0;
    // The player to drive from now on; the one before may be gone.
    virtual void SetPlayer(CZKUNPlayer* player) = 0;
};

}  // namespace ZKSmartUnigine
