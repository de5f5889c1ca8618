/*
 * Starts one animation on every attached skinned object, with the stored loop flag and speed
 * applied to each one as it starts.
 */
#include "core/engine/interaction/virtual/CZKUNVirAniamtion.h"

namespace ZKSmartUnigine {

namespace {

constexpr float kFramesPerSecond = 25.0f;

}  // namespace

// Speed 1 gives 25 frames per second, speed 0.5 gives 12.5.
float CZKUNVirAniamtion::playbackSpeed() const { return kFramesPerSecond * speed_; }

void CZKUNVirAniamtion::SetSpeed(float speed) {
    speed_ = speed;
    for (const auto& object : objects_) object->setSpeed(playbackSpeed());
}

void CZKUNVirAniamtion::Play(const char* name) {
    for (const auto& object : objects_) {
        int number = 0;
        if (name && *name) {
            number = object->findAnimation(name);
            // An object without this animation keeps whatever it was playing, and the others still
            // start.
            if (number == -1) continue;
        }
        object->setAnimation(0, object->getAnimationID(number));
        object->setLoop(loop_ ? 1 : 0);
        object->setSpeed(playbackSpeed());
        object->play();
    }
}

void CZKUNVirAniamtion::AddSkinnedObject(const Unigine::Ptr<Unigine::ObjectMeshSkinned>& object) {
    if (object) objects_.push_back(object);
}

}  // namespace ZKSmartUnigine
