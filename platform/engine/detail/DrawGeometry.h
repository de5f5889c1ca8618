#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/MathLib.h"

namespace Unigine {
namespace detail {

struct MeshData;

// The triangles an object draws; the revision changes whenever they do. With
// instances the mesh is drawn once per placement (local to the object).
struct DrawGeometry {
    const MeshData* mesh = nullptr;
    uint64_t revision = 0;
    const std::vector<Math::mat4>* instances = nullptr;
    // Each placement turned to face the camera, keeping its position and scale.
    bool faceCamera = false;
    // Drawn with the blended surfaces whatever the material says (GUIs, texts, particles).
    bool blended = false;
    bool depthTest = true;
};

// Revisions are unique over the process, so a new object never matches an old one.
inline uint64_t nextDrawRevision() {
    static uint64_t next = 0;
    return ++next;
}

}  // namespace detail
}  // namespace Unigine
