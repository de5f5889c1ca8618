/*
 * Converts the actor's position and direction between the tracker's geometry types and the
 * engine's vectors on each call, keeping no copy. Positions go through the double-precision
 * conversion, directions through the single-precision one.
 */
#include "core/engine/interaction/tracker/CZKUNTrackerPlayer.h"

#include "core/engine/wrap/value/ValueConversions.h"

namespace ZKSmartUnigine {

CZKIMPosition CZKUNTrackerPlayer::GetActorPosition() const { return CvtDVec3ToPosition(player_->GetActorPosition()); }

void CZKUNTrackerPlayer::SetActorPosition(const CZKIMPosition& position) {
    player_->SetActorPosition(CvtPositionToDVec3(position));
}

CZKIMVector CZKUNTrackerPlayer::GetActorDirection() const { return CvtVec3ToVector(player_->GetActorDirection()); }

void CZKUNTrackerPlayer::SetActorDirection(const CZKIMVector& direction, bool flag) {
    player_->SetActorDirection(CvtVectorToVec3(direction), flag);
}

}  // namespace ZKSmartUnigine
