#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/tool/formats/gltf/glTFProperty.h"

namespace ygltf {

// Attribute name to accessor index (or, in the Draco extension, to the
// attribute's id inside the Draco data).
using glTFAttributeMap = std::map<std::string, int>;

enum class glTFMeshPrimitiveMode : int {
    NotSet = -1,
    Points = 0,
    Lines = 1,
    LineLoop = 2,
    LineStrip = 3,
    Triangles = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

// "KHR_draco_mesh_compression": the buffer view holds a Draco-encoded mesh.
struct glTFKhrDracoMeshCompression : glTFProperty {
    int bufferView = -1;
    glTFAttributeMap attributes;
};

// "TORVE_primitive_compression": the buffer view holds a primitive encoded by
// the program's primitive-compression codec.
struct glTFTorvePrimitiveCompression : glTFProperty {
    int bufferView = -1;
};

struct glTFMeshPrimitive : glTFProperty {
    glTFAttributeMap attributes;
    int indices = -1;
    int material = -1;
    glTFMeshPrimitiveMode mode = glTFMeshPrimitiveMode::Triangles;
    std::vector<glTFAttributeMap> targets;
    // Typed forms of the members of the same name inside "extensions".
    std::unique_ptr<glTFKhrDracoMeshCompression> KHR_draco_mesh_compression;
    std::unique_ptr<glTFTorvePrimitiveCompression> TORVE_primitive_compression;
};

struct glTFMesh : glTFChildOfRootProperty {
    std::vector<std::unique_ptr<glTFMeshPrimitive>> primitives;
    std::vector<float> weights;
};

}  // namespace ygltf
