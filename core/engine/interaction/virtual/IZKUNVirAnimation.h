#pragma once

#include "core/engine/interaction/virobj/IZKUNVirObj.h"

namespace ZKSmartUnigine {

// Plays one named animation on a group of skinned engine objects.
class IZKUNVirAnimation : public IZKUNVirObj {
public:
    virtual void SetLoop(bool loop) = 0;
    virtual void SetSpeed(float speed) = 0;
    // UTF-8 name; "" plays each object's first animation.
    virtual void Play(const char* name) = 0;
};

}  // namespace ZKSmartUnigine
