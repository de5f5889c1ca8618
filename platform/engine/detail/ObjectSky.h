#pragma once

#include "platform/engine/Objects.h"

namespace Unigine {

// The sky dome; its colours come from the render environment presets, so it
// has no surfaces of its own and is never hit.
class ObjectSky : public Object {
public:
    static Ptr<ObjectSky> create() { return Ptr<ObjectSky>::adopt(new ObjectSky); }
    static Ptr<ObjectSky> cast(const Ptr<Node>& node) { return node.dynamicAs<ObjectSky>(); }

protected:
    ObjectSky() : Object(OBJECT_SKY) {}
    Ptr<Node> copyKind() const override {
        Ptr<ObjectSky> copy = create();
        copyObjectState(*copy);
        return copy;
    }
};

}  // namespace Unigine
