#pragma once

#include <functional>

#include "platform/geomodel/CZKIMPolyline3D.h"

namespace ZKSmartUnigine {

class CZKUNPlayer;

// Walks a camera player along a polyline path. States: 0 idle, 1 running,
// 2 paused, 3 stopped.
class IZKUNTracker {
public:
    enum { eIdle = 0, eRunning = 1, ePaused = 2, eStopped = 3 };

    virtual ~IZKUNTracker() = default;
    virtual bool IsReverse() const { return reverse; }
    virtual void SetReverse(bool value) { reverse = value; }
    virtual bool IsLoop() const { return loop; }
    virtual void SetLoop(bool value) { loop = value; }
    virtual void SetFollowView(bool follow) = 0;
    virtual void RefreshWalkerFlags() = 0;
    virtual bool IsActive() const { return state == eRunning || state == ePaused; }
    virtual int GetState() const { return state; }
    virtual void SetState(int value) { state = value; }
    // A path of fewer than two points is refused: false, the path unchanged.
    virtual bool SetPath(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D& path) = 0;
    virtual void Update() = 0;
    // Called with false when the walk reaches the path's end.
    virtual void SetFinishCallback(std::function<void(bool)> callback) = 0;
    // The player to drive from now on (stopping the walk); the one before may
    // be gone. Null leaves the tracker idle.
    virtual void SetPlayer(CZKUNPlayer* player) = 0;

protected:
    int state = eIdle;
    bool reverse = false;
    bool loop = false;
};

}  // namespace ZKSmartUnigine
