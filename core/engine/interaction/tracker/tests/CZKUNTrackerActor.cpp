/*
 * Drives a bare engine walking actor for the tracker tests, converting geometry types both ways
 * and passing control states to the actor's controls object.
 */
#include "core/engine/interaction/tracker/tests/CZKUNTrackerActor.h"

#include "core/engine/wrap/value/ValueConversions.h"

namespace ZKSmartUnigine {

CZKUNTrackerActor::CZKUNTrackerActor(const Unigine::Ptr<Unigine::PlayerActor>& actor) : actor_(actor) {
    controls_ = actor_->getControls();
    // An actor without controls is given new ones, because the control state methods use controls_
    // without checking it.
    if (!controls_) {
        controls_ = Unigine::Controls::create(1);
        actor_->setControls(controls_);
    }
}

CZKIMPosition CZKUNTrackerActor::GetActorPosition() const { return CvtDVec3ToPosition(actor_->getWorldPosition()); }

void CZKUNTrackerActor::SetActorPosition(const CZKIMPosition& position) {
    actor_->setWorldPosition(CvtPositionToDVec3(position));
}

CZKIMVector CZKUNTrackerActor::GetActorDirection() const { return CvtVec3ToVector(actor_->getViewDirection()); }

// The flag has no effect here: the view direction is set the same way for both values.
void CZKUNTrackerActor::SetActorDirection(const CZKIMVector& direction, bool /*flag*/) {
    actor_->setViewDirection(CvtVectorToVec3(direction));
}

bool CZKUNTrackerActor::GetControlState(int state) const { return controls_->getState(state) != 0; }

void CZKUNTrackerActor::SetControlState(int state, bool on) { controls_->setState(state, on ? 1 : 0); }

}  // namespace ZKSmartUnigine
