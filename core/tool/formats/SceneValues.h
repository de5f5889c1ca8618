#pragma once

#include <array>
#include <cstdint>

// Element types of the scene model. Floats are single precision; a matrix is
// 16 floats in column-major order (element 4 * c + r is row r of column c, the
// translation in elements 12 to 14); a quaternion is (x, y, z, w).
namespace ygltf {

using SceneVec2 = std::array<float, 2>;
using SceneVec3 = std::array<float, 3>;
using SceneVec4 = std::array<float, 4>;
using SceneQuat = std::array<float, 4>;
using SceneMatrix = std::array<float, 16>;

// Vertex indices of one triangle, one line and the four skin joints of a vertex.
using SceneTriangle = std::array<std::uint32_t, 3>;
using SceneLine = std::array<std::int32_t, 2>;
using SceneJoints = std::array<std::int32_t, 4>;

constexpr SceneMatrix kSceneIdentityMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr SceneQuat kSceneIdentityRotation{0, 0, 0, 1};

}  // namespace ygltf
