#pragma once

#include <vector>

#include "core/tool/formats/scene/SceneGroup.h"

// Node hierarchy operations of the scene model. Matrix products are column-vector
// products: (A * B) applied to a point applies B first. A node met again below
// itself (a cycle in a foreign document) is not descended into a second time.
namespace ygltf {

// Sets every node's `parent`: null first, then each node becomes the parent of its
// children in `nodes` order, so a node listed by two parents keeps the later one.
void UpdateParents(SceneGroup& group);

// UpdateParents, then UpdateNodeTransform for every node in `nodes` order.
void UpdateTransforms(SceneGroup& group);

// localMatrix = T * R * S * matrix from the rest pose; worldMatrix = the parent's
// worldMatrix * localMatrix; then the same for every child, recursively.
void UpdateNodeTransform(SceneNode& node);

// As UpdateTransforms and UpdateNodeTransform, from the animated pose.
void UpdateAnimatedTransforms(SceneGroup& group);
void UpdateNodeAnimatedTransform(SceneNode& node);

// Depth first, each node before its children: appends every node with a camera
// (when withCamera) and, separately, every node with a mesh (when withMesh); a
// node with both is appended twice when both flags are set.
void CollectNodes(const std::vector<SceneNode*>& nodes, bool withCamera, bool withMesh,
                  std::vector<SceneNode*>& output);

// Rotation matrix of a quaternion, used as it stands (not normalised).
SceneMatrix RotationMatrix(const SceneQuat& rotation);

// Column-major product a * b.
SceneMatrix MultiplyMatrix(const SceneMatrix& a, const SceneMatrix& b);

}  // namespace ygltf
