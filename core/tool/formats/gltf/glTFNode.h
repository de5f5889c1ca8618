#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/tool/formats/gltf/glTFProperty.h"

namespace ygltf {

// An element of the node hierarchy. The local transform is held both as a
// column-major matrix and as translation, rotation and scale; both are kept
// as given. Matrix and translation are double precision, so that placements in
// Earth-centred coordinates survive reading and writing.
struct glTFNode : glTFChildOfRootProperty {
    int camera = -1;
    std::vector<int> children;
    std::array<double, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int mesh = -1;
    // Unit quaternion (x, y, z, w).
    std::array<float, 4> rotation{0, 0, 0, 1};
    std::array<float, 3> scale{1, 1, 1};
    int skin = -1;
    std::array<double, 3> translation{0, 0, 0};
    std::vector<float> weights;
};

struct glTFCameraOrthographic : glTFProperty {
    float xmag = 0;
    float ymag = 0;
    float zfar = 0;
    float znear = 0;
};

struct glTFCameraPerspective : glTFProperty {
    float aspectRatio = 0;
    // Vertical field of view in radians.
    float yfov = 0;
    float zfar = 0;
    float znear = 0;
};

enum class glTFCameraType : int {
    NotSet = -1,
    Perspective = 0,
    Orthographic = 1,
};

struct glTFCamera : glTFChildOfRootProperty {
    std::unique_ptr<glTFCameraOrthographic> orthographic;
    std::unique_ptr<glTFCameraPerspective> perspective;
    glTFCameraType type = glTFCameraType::NotSet;
};

struct glTFSkin : glTFChildOfRootProperty {
    int inverseBindMatrices = -1;
    std::vector<int> joints;
    int skeleton = -1;
};

enum class glTFAnimationChannelTargetPath : int {
    NotSet = -1,
    Translation = 0,
    Rotation = 1,
    Scale = 2,
    Weights = 3,
};

struct glTFAnimationChannelTarget : glTFProperty {
    int node = -1;
    glTFAnimationChannelTargetPath path = glTFAnimationChannelTargetPath::NotSet;
};

struct glTFAnimationChannel : glTFProperty {
    // Index into the animation's own samplers.
    int sampler = -1;
    std::unique_ptr<glTFAnimationChannelTarget> target;
};

// "CATMULLROMSPLINE" is the program's own addition to the glTF names.
enum class glTFAnimationSamplerInterpolation : int {
    NotSet = -1,
    Linear = 0,
    Step = 1,
    CatmullRomSpline = 2,
    CubicSpline = 3,
};

struct glTFAnimationSampler : glTFProperty {
    // Accessor of the key times.
    int input = -1;
    glTFAnimationSamplerInterpolation interpolation = glTFAnimationSamplerInterpolation::Linear;
    // Accessor of the key values.
    int output = -1;
};

struct glTFAnimation : glTFChildOfRootProperty {
    std::vector<std::unique_ptr<glTFAnimationChannel>> channels;
    std::vector<std::unique_ptr<glTFAnimationSampler>> samplers;
};

}  // namespace ygltf
