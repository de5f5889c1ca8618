/*
 * Walks a player's actor along a path by holding its forward control and correcting it in Update.
 * SetState(eRunning) begins where the walker says, and the end of the path leads through Finish to
 * eStopped and the callback. During height corrections a fixed value replaces the actor's param;
 * the saved one comes back on a new segment or a call of SetState.
 */
#include "core/engine/interaction/tracker/CZKUNTracker.h"

#include <cmath>

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

namespace ZKSmartUnigine {

namespace {

enum { kForward = 0, kBackward = 1, kMoveLeft = 2, kMoveRight = 3 };
// One degree in radians, the unit std::acos returns.
constexpr double kAlignedAngle = 0.017453292519943295;
constexpr double kHeldActorParam = 100000.0;

double AngleBetween(const CZKIMVector& a, const CZKIMVector& b) {
    const double lengths = a.len() * b.len();
    // A vector without length has no direction; the largest angle keeps it from counting as
    // aligned.
    if (lengths == 0.0) return M_PI;
    const double cosine = (a.GetX() * b.GetX() + a.GetY() * b.GetY() + a.GetZ() * b.GetZ()) / lengths;
    // Rounding can push the cosine just past 1, where acos gives NaN and the comparison in Update
    // would fail.
    return std::acos(std::fmax(-1.0, std::fmin(1.0, cosine)));
}

}  // namespace

// This may still call the player, so the player has to outlive the tracker or be replaced first.
CZKUNTracker::~CZKUNTracker() { RestoreActorParam(); }

CZKUNTracker::CZKUNTracker(CZKUNPlayer* player)
    : player_(nullptr), ownPlayer_(player ? std::make_unique<CZKUNTrackerPlayer>(player) : nullptr) {
    player_ = ownPlayer_.get();
}

void CZKUNTracker::SetPlayer(CZKUNPlayer* player) {
    // The old player is not touched: it may be gone.
    actorParamSaved_ = false;
    // With player_ null, SetTrackerPlayer below skips its calls on the old player.
    player_ = nullptr;
    ownPlayer_ = player ? std::make_unique<CZKUNTrackerPlayer>(player) : nullptr;
    SetTrackerPlayer(ownPlayer_.get());
}

void CZKUNTracker::SetTrackerPlayer(IZKUNTrackerPlayer* player) {
    if (player_ && state == eRunning) SetState(eStopped);
    RestoreActorParam();
    player_ = player;
    state = eIdle;
}

void CZKUNTracker::RestoreActorParam() {
    if (!actorParamSaved_) return;
    if (player_) player_->SetActorParam(savedActorParam_);
    actorParamSaved_ = false;
}

void CZKUNTracker::SetFollowView(bool follow) {
    if (player_) player_->SetFollowView(follow);
}

void CZKUNTracker::RefreshWalkerFlags() {
    walker_.loop = loop;
    if (player_) walker_.followHeight = !player_->IsActorFlag();
}

// A running walk uses its own copy in walker_.path, so a new path counts from the next start.
bool CZKUNTracker::SetPath(const ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D& path) {
    if (path.CountOfPoint() < 2) return false;
    path_ = path;
    return true;
}

void CZKUNTracker::SetState(int value) {
    state = value;
    RestoreActorParam();
    if (!player_) return;
    if (value == eRunning) {
        Start();
    } else if (value == eStopped) {
        for (int control : {kForward, kMoveLeft, kMoveRight, kBackward}) player_->SetControlState(control, false);
    }
}

void CZKUNTracker::Start() {
    if (path_.CountOfPoint() < 2) return Finish();
    const CZKIMPosition pos = player_->GetActorPosition();
    walker_.path = path_;
    walker_.loop = loop;
    walker_.followHeight = !player_->IsActorFlag();
    walker_.reverse = reverse;
    const CZKUNPathWalker::Start start = walker_.StartAt(pos);
    player_->SetActorPosition(start.position);
    player_->SetActorDirection(start.direction, true);
    player_->Update();
    player_->SetControlState(kForward, true);
}

// The state is already stopped when the callback runs, so a walk started there is not undone here.
void CZKUNTracker::Finish() {
    SetState(eStopped);
    if (finishCallback_) finishCallback_(false);
}

void CZKUNTracker::Update() {
    if (state != eRunning || !player_) return;
    const CZKIMPosition pos = player_->GetActorPosition();
    const CZKIMVector dir = player_->GetActorDirection();
    if (!player_->GetControlState(kForward)) {
        const CZKIMVector segmentDirection = walker_.SegmentDirection();
        if (AngleBetween(segmentDirection, dir) < kAlignedAngle) {
            player_->SetActorDirection(segmentDirection, false);
            player_->SetControlState(kForward, true);
            player_->SetControlState(kMoveLeft, false);
            player_->SetControlState(kMoveRight, false);
        }
        return;
    }
    const CZKUNPathWalker::Step step = walker_.StepFrom(pos);
    if (step.pathEnd) return Finish();
    if (!step.position) return;
    // Only the first height correction saves the param; saving again would store the held value
    // and lose the player's own.
    if (!step.segmentChanged && !actorParamSaved_) {
        savedActorParam_ = player_->GetActorParam();
        actorParamSaved_ = true;
        player_->SetActorParam(kHeldActorParam);
    } else if (step.segmentChanged) {
        RestoreActorParam();
    }
    player_->SetActorPosition(*step.position);
    if (step.segmentChanged) player_->SetActorDirection(step.direction, false);
}

void CZKUNTracker::SetReverse(bool value) {
    const bool turn = value != reverse && state == eRunning;
    reverse = value;
    if (!turn || !player_) return;
    // Stopping releases the controls and restores the param. Further down the state is set
    // directly, because SetState(eRunning) would call Start and could move the actor to a new
    // starting point.
    SetState(eStopped);
    walker_.reverse = value;
    const CZKIMVector direction = walker_.SegmentDirection();
    player_->SetActorDirection(value ? -direction : direction, false);
    state = eRunning;
    player_->SetControlState(kForward, true);
}

}  // namespace ZKSmartUnigine
