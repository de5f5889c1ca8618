#pragma once

#include "platform/engine/Objects.h"

namespace Unigine {

// Objects of generated shapes.
class Primitives {
public:
    // A UV sphere about the origin: (stacks + 1) x (slices + 1) vertices from
    // the +z pole down, texture coordinates (slice / slices, stack / stacks),
    // outward normals; one surface "sphere". Counts outside 2..4096 (slices
    // 3..4096) are logged and give an object without surfaces.
    static Ptr<ObjectMeshDynamic> createSphere(float radius, int stacks = 16, int slices = 32);
};

}  // namespace Unigine
