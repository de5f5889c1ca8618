#pragma once

#include <memory>

#include "core/engine/interaction/tracker/CZKUNPathWalker.h"
#include "core/engine/interaction/tracker/IZKUNTracker.h"
#include "core/engine/interaction/tracker/CZKUNTrackerPlayer.h"
#include "core/engine/interaction/tracker/IZKUNTrackerPlayer.h"

namespace ZKSmartUnigine {

// Turns the player onto the path, lets it walk forward and keeps it on the
// current segment, turning it at each vertex. While the player walks within
// a segment its tuning value is held at 100000. A start without a path of
// two points stops at once, as at the path's end.
class CZKUNTracker : public IZKUNTracker {
public:
    // The player is not owned and must outlive the tracker, or be replaced.
    explicit CZKUNTracker(IZKUNTrackerPlayer* player) : player_(player) {}
    explicit CZKUNTracker(CZKUNPlayer* player);
    ~CZKUNTracker() override;

    // While running, a change turns the player around on the spot.
    void SetReverse(bool value) override;
    void SetFollowView(bool follow) override;
    void RefreshWalkerFlags() override;
    // 1 starts from the player's position, 3 stops it.
    void SetState(int value) override;
    bool SetPath(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D& path) override;
    void Update() override;
    void SetFinishCallback(std::function<void(bool)> callback) override { finishCallback_ = std::move(callback); }

    void SetPlayer(CZKUNPlayer* player) override;
    // Binds another player (stopping the walk); null leaves the tracker idle.
    void SetTrackerPlayer(IZKUNTrackerPlayer* player);
    const CZKUNPathWalker& GetWalker() const { return walker_; }

private:
    void RestoreActorParam();
    void Start();
    void Finish();

    IZKUNTrackerPlayer* player_;
    // Set while the tracker drives a camera player of the controller.
    std::unique_ptr<CZKUNTrackerPlayer> ownPlayer_;
    CZKUNPathWalker walker_;
    ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D path_;
    std::function<void(bool)> finishCallback_;
    double savedActorParam_ = 0.0;
    bool actorParamSaved_ = false;
};

}  // namespace ZKSmartUnigine
