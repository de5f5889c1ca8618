/*
 * Builds small node graphs by hand and checks the matrices, parent links and node lists derived
 * from them. Child lists are the input: the update functions derive each node's parent from them,
 * then combine local matrices down from parent to child into world matrices. Matrices are stored
 * column by column, so elements 12 to 14 hold the translation.
 */
#include "core/tool/formats/scene/SceneTransforms.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/tool/formats/scene/tests/SceneTestSupport.h"

namespace ygltf {
namespace {

// The group owns the node. The returned pointer stays valid when `nodes` grows, because only the
// owning pointers move, and it dies with the group.
SceneNode* addNode(SceneGroup& group) {
    group.nodes.push_back(std::make_unique<SceneNode>());
    return group.nodes.back().get();
}

TEST(SceneTransforms, LocalMatrixIsTranslationRotationScaleThenFixedMatrix) {
    SceneGroup group;
    SceneNode* node = addNode(group);
    node->translation = {1, 2, 3};
    node->scale = {2, 2, 2};
    UpdateTransforms(group);
    ExpectNear<16>({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}, node->localMatrix);
    // Without a parent, the world matrix equals the local one.
    ExpectNear<16>(node->localMatrix, node->worldMatrix);

    // The fixed matrix applies first: a translation by (1, 0, 0) is scaled by 2.
    node->matrix = kSceneIdentityMatrix;
    node->matrix[12] = 1;
    UpdateTransforms(group);
    // 2 * 1 + 1 = 3: the fixed offset is scaled, then the node's translation is added. The
    // opposite order would give 2 * 1 + 1 only by moving the offset outside the scale, as 1 + 1 =
    // 2.
    EXPECT_FLOAT_EQ(3, node->localMatrix[12]);
}

TEST(SceneTransforms, RotationMatrixOfQuarterTurnAboutZ) {
    // A quaternion in x, y, z, w order holds the sine and cosine of half the angle; for 90 degrees
    // both are sqrt(0.5).
    const float half = std::sqrt(0.5f);
    const SceneMatrix rotation = RotationMatrix({0, 0, half, half});
    // x goes to y, y goes to -x.
    ExpectNear<16>({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, rotation);
}

// A quaternion of length 2 scales by its squared length, 4; normalising first would give 1.
// Callers who want a pure rotation must pass a unit quaternion.
TEST(SceneTransforms, RotationMatrixIsNotNormalised) {
    const SceneMatrix doubled = RotationMatrix({0, 0, 0, 2});
    EXPECT_FLOAT_EQ(4, doubled[0]);
    EXPECT_FLOAT_EQ(4, doubled[5]);
}

TEST(SceneTransforms, ChildWorldMatrixIsParentWorldTimesOwnLocal) {
    SceneGroup group;
    SceneNode* child = addNode(group);  // listed before its parent
    SceneNode* parent = addNode(group);
    parent->children.push_back(child);
    parent->scale = {2, 2, 2};
    parent->translation = {10, 0, 0};
    child->translation = {1, 1, 0};
    UpdateTransforms(group);
    EXPECT_EQ(parent, child->parent);
    EXPECT_EQ(nullptr, parent->parent);
    ExpectNear<16>(MultiplyMatrix(parent->worldMatrix, child->localMatrix), child->worldMatrix);
    // The parent's scale acts on the child's offset before its translation is added: 2 * 1 + 10 =
    // 12 in x and 2 * 1 + 0 = 2 in y.
    EXPECT_FLOAT_EQ(12, child->worldMatrix[12]);
    EXPECT_FLOAT_EQ(2, child->worldMatrix[13]);
}

TEST(SceneTransforms, NodeListedByTwoParentsKeepsTheLaterOne) {
    SceneGroup group;
    SceneNode* first = addNode(group);
    SceneNode* second = addNode(group);
    SceneNode* shared = addNode(group);
    first->children.push_back(shared);
    second->children.push_back(shared);
    UpdateParents(group);
    // `second` comes after `first` in the group's node list, so its link overwrites the earlier
    // one.
    EXPECT_EQ(second, shared->parent);
}

TEST(SceneTransforms, AnimatedTransformsUseTheAnimatedPose) {
    SceneGroup group;
    SceneNode* node = addNode(group);
    node->translation = {1, 0, 0};
    node->animTranslation = {5, 0, 0};
    UpdateAnimatedTransforms(group);
    EXPECT_FLOAT_EQ(5, node->worldMatrix[12]);
    // Both updates write the same world matrix, so the last call decides which pose it holds.
    UpdateTransforms(group);
    EXPECT_FLOAT_EQ(1, node->worldMatrix[12]);
}

// The graph holds a loop of two nodes and a node that is its own child. Both the update and the
// collection must return, and `a` must be listed once although it can be reached again.
TEST(SceneTransforms, CyclicChildrenEndTheWalk) {
    SceneGroup group;
    SceneMesh mesh;
    SceneNode* a = addNode(group);
    SceneNode* b = addNode(group);
    a->children.push_back(b);
    b->children.push_back(a);
    a->children.push_back(a);
    a->mesh = &mesh;
    UpdateTransforms(group);
    std::vector<SceneNode*> found;
    CollectNodes({a}, false, true, found);
    EXPECT_EQ(std::vector<SceneNode*>({a}), found);
}

TEST(SceneTransforms, CollectNodesListsCameraAndMeshNodesDepthFirst) {
    SceneGroup group;
    SceneCamera camera;
    SceneMesh mesh;
    SceneNode* root = addNode(group);
    SceneNode* both = addNode(group);
    SceneNode* meshOnly = addNode(group);
    SceneNode* plain = addNode(group);
    root->children = {both, plain};
    both->children = {meshOnly};
    both->camera = &camera;
    both->mesh = &mesh;
    meshOnly->mesh = &mesh;

    std::vector<SceneNode*> found;
    CollectNodes({root}, true, true, found);
    // A node with both a camera and a mesh is listed once for each, hence `both` twice. `root` has
    // neither and is left out, yet its children are still visited.
    EXPECT_EQ(std::vector<SceneNode*>({both, both, meshOnly}), found);

    found.clear();
    CollectNodes({root}, true, false, found);
    // With meshes switched off, `both` remains once for its camera and `meshOnly` drops out.
    EXPECT_EQ(std::vector<SceneNode*>({both}), found);
}

}  // namespace
}  // namespace ygltf
