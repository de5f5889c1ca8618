/*
 * Checks the life and hierarchy of scene nodes: IDs, transforms through parents, re-parenting,
 * destruction, ownership, enabling and cloning. Tests build small trees through Ptr handles and,
 * where lifetime matters, ask the node registry by ID whether a node still exists. A handle owns
 * its node until release gives it to the world, and grab reverses that.
 */
#include <gtest/gtest.h>

#include "platform/engine/Node.h"
#include "platform/engine/detail/NodeRegistry.h"
#include "platform/engine/tests/SceneFixture.h"

using namespace Unigine;
using Math::dvec3;

namespace {

// The tolerance absorbs rounding from the 90 degree rotations, which are built from floats and are
// not exact.
bool near(const dvec3& a, const dvec3& b) { return Math::length(a - b) < 1e-5; }

}  // namespace

using EngineNodes = SceneTest;

TEST_F(EngineNodes, FreshIdsCountUpAndStayUniqueWhileLive) {
    const auto a = NodeDummy::create();
    const auto b = NodeDummy::create();
    EXPECT_GE(a->getID(), 1);
    EXPECT_GT(b->getID(), a->getID());
    EXPECT_EQ(detail::NodeRegistry::get().find(b->getID()), b.get());
}

TEST_F(EngineNodes, WorldTransformsFollowTheParentChain) {
    const auto parent = NodeDummy::create();
    const auto child = NodeDummy::create();
    parent->addChild(child);
    // The shift applies before the rotation: the child's (1, 0, 0) becomes (11, 0, 0) and then
    // turns to (0, 11, 0).
    parent->setTransform(Math::dmat4(Math::rotateZ(90.0f)) * Math::translate(dvec3(10, 0, 0)));
    child->setPosition(dvec3(1, 0, 0));
    EXPECT_TRUE(near(child->getWorldPosition(), dvec3(0, 11, 0)));

    child->setWorldPosition(dvec3(5, 5, 5));
    EXPECT_TRUE(near(child->getWorldPosition(), dvec3(5, 5, 5)));
    // The inverse of the parent's transform: (5, 5, 5) turned back by 90 degrees is (5, -5, 5),
    // and taking 10 from x gives (-5, -5, 5).
    EXPECT_TRUE(near(child->getPosition(), dvec3(-5, -5, 5)));

    child->setTransform(Math::scale(dvec3(2, 2, 2)));
    child->setWorldRotation(Math::quat(Math::vec3(1, 0, 0), 90.0f));
    EXPECT_TRUE(near(dvec3(child->getWorldDirection(1)), dvec3(0, 0, 1)));
    // Setting the world rotation must keep the scale, so a unit step along x still measures 2.
    // Subtracting the world position removes the shift.
    EXPECT_NEAR(Math::length(child->getWorldTransform() * dvec3(1, 0, 0) - child->getWorldPosition()), 2.0, 1e-6);
}

TEST_F(EngineNodes, HierarchyRefusesCyclesAndMovesChildren) {
    const auto a = NodeDummy::create();
    const auto b = NodeDummy::create();
    const auto c = NodeDummy::create();
    a->addChild(b);
    b->addChild(c);
    // Node a is already above c, so this would close a loop; it is refused with the one error
    // counted below.
    EXPECT_EQ(c->addChild(a), 0);
    // Adding a node that already has a parent moves it, so b loses c.
    EXPECT_EQ(a->addChild(c), 1);
    EXPECT_EQ(b->getNumChildren(), 0);
    EXPECT_EQ(a->getNumChildren(), 2);
    EXPECT_EQ(a->findChild(""), 0);
    EXPECT_EQ(c->getParent(), a);
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST_F(EngineNodes, DestroyEmptiesEveryHandleAndLeavesChildrenAsRoots) {
    auto parent = NodeDummy::create();
    const Ptr<Node> other = parent;
    const auto child = NodeDummy::create();
    parent->addChild(child);
    // The ID is taken now because destroy empties the handles, including other, and the registry
    // can then be asked by number alone.
    const int id = parent->getID();
    parent.destroy();
    EXPECT_FALSE(other);
    EXPECT_FALSE(parent);
    EXPECT_FALSE(child->getParent());
    EXPECT_EQ(detail::NodeRegistry::get().find(id), nullptr);
}

TEST_F(EngineNodes, ReleasedNodesLiveUntilTheWorldUnloadsAndGrabTakesThemBack) {
    Ptr<Node> kept = NodeDummy::create();
    Ptr<Node> grabbed = NodeDummy::create();
    const int keptId = kept->getID(), grabbedId = grabbed->getID();
    kept->release();
    grabbed->release();
    grabbed->grab();
    // With both handles gone, the released node is kept by the world, while the grabbed one went
    // back to its handle and ends with it.
    kept.clear();
    grabbed.clear();
    EXPECT_NE(detail::NodeRegistry::get().find(keptId), nullptr);
    EXPECT_EQ(detail::NodeRegistry::get().find(grabbedId), nullptr);
    detail::WorldLoader::unload();
    EXPECT_EQ(detail::NodeRegistry::get().find(keptId), nullptr);
}

TEST_F(EngineNodes, DisabledAncestorsDisableTheSubtree) {
    const auto root = NodeDummy::create();
    const auto middle = NodeDummy::create();
    const auto leaf = NodeDummy::create();
    root->addChild(middle);
    middle->addChild(leaf);
    middle->setEnabled(0);
    // The node's own flag stays 1; just the in-scene state takes the ancestors into account.
    EXPECT_EQ(leaf->isEnabled(), 1);
    EXPECT_EQ(leaf->isEnabledInScene(), 0);
    EXPECT_EQ(root->isEnabledInScene(), 1);
}

TEST_F(EngineNodes, CloneCopiesTheSubtreeWithNewIds) {
    const auto root = ObjectMeshStatic::create(squareMesh({"a", "b"}));
    root->setName("root");
    root->setIntersectionMask(8, 1);
    const auto child = NodeDummy::create();
    root->addChild(child);
    const Ptr<Node> copy = root->clone();
    EXPECT_NE(copy->getID(), root->getID());
    EXPECT_STREQ(copy->getName(), "root");
    ASSERT_EQ(copy->getNumChildren(), 1);
    // The child is copied too rather than shared, so its ID must differ from the original's.
    EXPECT_NE(copy->getChild(0)->getID(), child->getID());
    // Per-surface settings belong to the copy as well: the 8 was set on surface 1.
    EXPECT_EQ(ObjectMeshStatic::cast(copy)->getIntersectionMask(1), 8);
}
