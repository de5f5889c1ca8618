/*
 * Computes local and world matrices for a node tree and gathers the nodes that carry cameras or
 * meshes. Both walks go depth first and keep the nodes on the current path in a list, which stops
 * them in a cycle. World matrices follow the parent pointers, so these must be set first: the
 * whole-group functions do that themselves, the single-node ones rely on it.
 */
#include "core/tool/formats/scene/SceneTransforms.h"

#include <algorithm>

namespace ygltf {
namespace {

// Nodes on the way from the node where the walk began down to the current one.
using Ancestors = std::vector<const SceneNode*>;

bool isAncestor(const Ancestors& ancestors, const SceneNode* node) {
    return std::find(ancestors.begin(), ancestors.end(), node) != ancestors.end();
}

// T * R * S * fixed.
SceneMatrix poseMatrix(const SceneVec3& translation, const SceneQuat& rotation, const SceneVec3& scale,
                       const SceneMatrix& fixed) {
    SceneMatrix trs = RotationMatrix(rotation);
    // Multiplying column c of R by scale[c] gives R * S, so a point is scaled before it is
    // rotated.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) trs[4 * column + row] *= scale[column];
    }
    trs[12] = translation[0];
    trs[13] = translation[1];
    trs[14] = translation[2];
    return MultiplyMatrix(trs, fixed);
}

template <typename Pose>
void updateNode(SceneNode& node, Pose pose, Ancestors& ancestors) {
    node.localMatrix = pose(node);
    // Uses the parent pointer and not the node the walk came from, so a node listed by two parents
    // gets the same matrix on both visits.
    node.worldMatrix = node.parent ? MultiplyMatrix(node.parent->worldMatrix, node.localMatrix) : node.localMatrix;
    ancestors.push_back(&node);
    for (SceneNode* child : node.children) {
        if (child && !isAncestor(ancestors, child)) updateNode(*child, pose, ancestors);
    }
    ancestors.pop_back();
}

SceneMatrix restPose(const SceneNode& node) {
    return poseMatrix(node.translation, node.rotation, node.scale, node.matrix);
}

SceneMatrix animatedPose(const SceneNode& node) {
    return poseMatrix(node.animTranslation, node.animRotation, node.animScale, node.matrix);
}

void collect(SceneNode* node, bool withCamera, bool withMesh, std::vector<SceneNode*>& output,
             Ancestors& ancestors) {
    if (!node || isAncestor(ancestors, node)) return;
    if (withCamera && node->camera) output.push_back(node);
    if (withMesh && node->mesh) output.push_back(node);
    ancestors.push_back(node);
    for (SceneNode* child : node->children) collect(child, withCamera, withMesh, output, ancestors);
    ancestors.pop_back();
}

}  // namespace

SceneMatrix RotationMatrix(const SceneQuat& q) {
    // A quarter turn about z, (0, 0, 0.7071, 0.7071), gives the first column (0, 1, 0): the x axis
    // turns onto y.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    return {x * x + w * w - y * y - z * z,
            2 * (x * y + z * w),
            2 * (x * z - y * w),
            0,
            2 * (x * y - z * w),
            w * w - x * x + y * y - z * z,
            2 * (x * w + y * z),
            0,
            2 * (y * w + x * z),
            2 * (y * z - x * w),
            w * w - x * x - y * y + z * z,
            0,
            0,
            0,
            0,
            1};
}

SceneMatrix MultiplyMatrix(const SceneMatrix& a, const SceneMatrix& b) {
    SceneMatrix product{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            // Element 12 (column 3, row 0) is a[0] * b[12] + a[4] * b[13] + a[8] * b[14] + a[12] *
            // b[15].
            for (int k = 0; k < 4; ++k) sum += a[4 * k + row] * b[4 * column + k];
            product[4 * column + row] = sum;
        }
    }
    return product;
}

void UpdateParents(SceneGroup& group) {
    for (auto& node : group.nodes) node->parent = nullptr;
    // Needs its own loop: clearing here would wipe the parent of a child that stands after its
    // parent.
    for (auto& node : group.nodes) {
        for (SceneNode* child : node->children) {
            if (child) child->parent = node.get();
        }
    }
}

void UpdateNodeTransform(SceneNode& node) {
    Ancestors ancestors;
    updateNode(node, restPose, ancestors);
}

void UpdateNodeAnimatedTransform(SceneNode& node) {
    Ancestors ancestors;
    updateNode(node, animatedPose, ancestors);
}

void UpdateTransforms(SceneGroup& group) {
    UpdateParents(group);
    // A child listed before its parent first uses the parent's old matrix, then is corrected when
    // the parent's own walk reaches it.
    for (auto& node : group.nodes) UpdateNodeTransform(*node);
}

void UpdateAnimatedTransforms(SceneGroup& group) {
    UpdateParents(group);
    for (auto& node : group.nodes) UpdateNodeAnimatedTransform(*node);
}

void CollectNodes(const std::vector<SceneNode*>& nodes, bool withCamera, bool withMesh,
                  std::vector<SceneNode*>& output) {
    Ancestors ancestors;
    for (SceneNode* node : nodes) collect(node, withCamera, withMesh, output, ancestors);
}

}  // namespace ygltf
