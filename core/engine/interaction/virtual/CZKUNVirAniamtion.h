#pragma once

#include <vector>

#include "core/engine/interaction/virtual/IZKUNVirAnimation.h"
#include "platform/engine/Objects.h"

namespace ZKSmartUnigine {

// Plays at 25 frames per second times the speed, on layer 0. Objects stay
// referenced until the animation goes; one added twice is played twice.
class CZKUNVirAniamtion : public IZKUNVirAnimation {
public:
    EZKUNVirObjType GetVirObjType() const override { return Animation; }
    void Update() override {}

    // Takes effect at the next Play.
    void SetLoop(bool loop) override { loop_ = loop; }
    // Applies at once to every attached object and to later plays.
    void SetSpeed(float speed) override;
    // Objects that lack the named animation are skipped.
    void Play(const char* name) override;

    // A null object is not added.
    virtual void AddSkinnedObject(const Unigine::Ptr<Unigine::ObjectMeshSkinned>& object);

    bool IsLoop() const { return loop_; }
    float GetSpeed() const { return speed_; }

private:
    float playbackSpeed() const;

    std::vector<Unigine::Ptr<Unigine::ObjectMeshSkinned>> objects_;
    bool loop_ = true;
    float speed_ = 1.0f;
};

}  // namespace ZKSmartUnigine
