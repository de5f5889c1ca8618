#pragma once

#include <string>
#include <vector>

#include "platform/engine/MathLib.h"

namespace Unigine {
namespace detail {

struct MeshWeight {
    int count = 0;  // influences used, 0-4
    Math::ivec4 bones;
    Math::vec4 weights;
    bool operator==(const MeshWeight& o) const {
        return count == o.count && bones == o.bones && weights == o.weights;
    }
};

struct MeshSurface {
    std::string name;
    std::vector<Math::vec3> vertices;
    std::vector<Math::vec3> normals;
    std::vector<Math::vec4> tangents;
    std::vector<Math::vec2> texCoords0;
    std::vector<Math::vec2> texCoords1;
    std::vector<int> indices;
    std::vector<MeshWeight> weights;
    Math::BoundBox bounds;
};

struct MeshBone {
    std::string name;
    int parent = -1;
    Math::mat4 transform;
};

struct MeshAnimation {
    std::string name;
    std::vector<short> bones;
    std::vector<std::vector<Math::mat4>> frames;  // frames x bones
};

struct MeshData {
    std::vector<MeshSurface> surfaces;
    std::vector<MeshBone> bones;
    std::vector<MeshAnimation> animations;
    Math::BoundBox bounds;
};

// Most matrices one animation may hold (frames x bones), against huge counts.
constexpr size_t MAX_ANIMATION_MATRICES = size_t(1) << 22;

// Binary ".mesh" and ".anim" forms; reads refuse bad magic, unknown versions,
// truncation and indices out of range, with the reason.
std::vector<uint8_t> writeMeshFile(const MeshData& mesh);
bool readMeshFile(const uint8_t* data, size_t size, MeshData& mesh, std::string& reason);
std::vector<uint8_t> writeAnimationFile(const MeshAnimation& animation);
bool readAnimationFile(const uint8_t* data, size_t size, MeshAnimation& animation, std::string& reason);
// The first fault that keeps the mesh from a file ("" when none).
std::string findMeshFault(const MeshData& mesh);

}  // namespace detail
}  // namespace Unigine
