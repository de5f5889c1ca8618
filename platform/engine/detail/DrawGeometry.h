#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/MathLib.h"

namespace Unigine {
namespace detail {

struct MeshData;

// The vertices of an ObjectDynamic as it holds them: floats per vertex, with
// position, point size, normal and patch id at their float offsets (size 0 =
// absent), drawn as points, lines or triangles (its surface mode).
struct DynamicVertices {
    enum { POSITION = 0, POINT_SIZE = 1, NORMAL = 2, PATCH = 3, NUM_ATTRIBUTES = 4 };
    const std::vector<float>* vertices = nullptr;
    const std::vector<int>* indices = nullptr;
    int stride = 0;
    int offsets[NUM_ATTRIBUTES] = {0, 0, 0, 0};
    int sizes[NUM_ATTRIBUTES] = {0, 0, 0, 0};
    int mode = 2;
};

// What an object draws, a mesh or dynamic vertices; the revision changes
// whenever they do. With instances the mesh is drawn once per placement (local
// to the object).
struct DrawGeometry {
    const MeshData* mesh = nullptr;
    uint64_t revision = 0;
    const std::vector<Math::mat4>* instances = nullptr;
    DynamicVertices dynamic;
    // Each placement turned to face the camera, keeping its position and scale.
    bool faceCamera = false;
    // Drawn with the blended surfaces whatever the material says (GUIs, texts, particles).
    bool blended = false;
    bool depthTest = true;
};

// The last revision handed out.
inline uint64_t lastDrawRevision = 0;

// Revisions are unique over the process, so a new object never matches an old one.
inline uint64_t nextDrawRevision() {
    return ++lastDrawRevision;
}

}  // namespace detail
}  // namespace Unigine
