#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/tool/formats/gltf/glTFProperty.h"

namespace ygltf {

// A block of bytes: an external file, a "data:" URI or the binary chunk of a
// GLB or b3dm file (an empty uri).
struct glTFBuffer : glTFChildOfRootProperty {
    int byteLength = 0;
    std::string uri;
    // Content once the uri or the binary chunk has been resolved; never in JSON.
    std::vector<std::uint8_t> data;
};

// OpenGL buffer binding targets.
enum class glTFBufferViewTarget : int {
    NotSet = -1,
    ArrayBuffer = 34962,
    ElementArrayBuffer = 34963,
};

// A byte range of one buffer.
struct glTFBufferView : glTFChildOfRootProperty {
    int buffer = -1;
    int byteLength = 0;
    int byteOffset = 0;
    int byteStride = 0;
    glTFBufferViewTarget target = glTFBufferViewTarget::NotSet;
};

// OpenGL component type codes; 5124 (signed 32-bit) is not a glTF type.
enum class glTFAccessorComponentType : int {
    NotSet = -1,
    Byte = 5120,
    UnsignedByte = 5121,
    Short = 5122,
    UnsignedShort = 5123,
    UnsignedInt = 5125,
    Float = 5126,
};

enum class glTFAccessorType : int {
    NotSet = -1,
    Scalar = 0,
    Vec2 = 1,
    Vec3 = 2,
    Vec4 = 3,
    Mat2 = 4,
    Mat3 = 5,
    Mat4 = 6,
};

enum class glTFAccessorSparseIndicesComponentType : int {
    NotSet = -1,
    UnsignedByte = 5121,
    UnsignedShort = 5123,
    UnsignedInt = 5125,
};

struct glTFAccessorSparseIndices : glTFProperty {
    int bufferView = -1;
    int byteOffset = 0;
    glTFAccessorSparseIndicesComponentType componentType = glTFAccessorSparseIndicesComponentType::NotSet;
};

struct glTFAccessorSparseValues : glTFProperty {
    int bufferView = -1;
    int byteOffset = 0;
};

// Elements that replace those of the accessor's buffer view.
struct glTFAccessorSparse : glTFProperty {
    int count = 0;
    std::unique_ptr<glTFAccessorSparseIndices> indices;
    std::unique_ptr<glTFAccessorSparseValues> values;
};

// A typed view of a buffer view.
struct glTFAccessor : glTFChildOfRootProperty {
    int bufferView = -1;
    int byteOffset = 0;
    glTFAccessorComponentType componentType = glTFAccessorComponentType::NotSet;
    int count = 0;
    // Bounds, double precision like the node placements they often bound.
    std::vector<double> max;
    std::vector<double> min;
    bool normalized = false;
    std::unique_ptr<glTFAccessorSparse> sparse;
    glTFAccessorType type = glTFAccessorType::NotSet;
};

}  // namespace ygltf
