#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/tests/SceneFixture.h"

using namespace Unigine;
using Math::dvec3;

namespace {

// Two squares on the z axis: "near" at z = 5 and "far" at z = 0; the ray comes down from z = 10.
struct Scene {
    Ptr<ObjectMeshStatic> nearSquare;
    Ptr<ObjectMeshStatic> farSquare;
    Ptr<NodeDummy> parent;
};

struct MaskCase {
    const char* name;
    std::function<void(Scene&)> arrange;
    int mask;
    const char* expected;  // "near", "far" or "" for no hit
};

}  // namespace

using EngineIntersections = SceneTest;

TEST_F(EngineIntersections, NearestHitRespectsSwitchesMasksAndDisabledAncestors) {
    const MaskCase cases[] = {
        {"nearest first", [](Scene&) {}, 1, "near"},
        {"mask 0xFFFFFFF7 hits ordinary surfaces", [](Scene&) {}, int(0xFFFFFFF7), "near"},
        {"mask 8 misses ordinary surfaces", [](Scene&) {}, 8, ""},
        {"mask 8 hits a billboard surface", [](Scene& s) { s.farSquare->setIntersectionMask(8, 0); }, 8,
         "far"},
        {"0xFFFFFFF7 passes a billboard surface", [](Scene& s) { s.nearSquare->setIntersectionMask(8, 0); },
         int(0xFFFFFFF7), "far"},
        {"Intersection switch off", [](Scene& s) { s.nearSquare->setIntersection(0, 0); }, 1, "far"},
        {"surface disabled", [](Scene& s) { s.nearSquare->setEnabled(0, 0); }, 1, "far"},
        {"disabled ancestor", [](Scene& s) { s.parent->setEnabled(0); }, 1, "far"},
        {"both off",
         [](Scene& s) {
             s.parent->setEnabled(0);
             s.farSquare->setIntersection(0, 0);
         },
         1, ""},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene{squareAt(dvec3(0, 0, 5)), squareAt(dvec3(0, 0, 0)), NodeDummy::create()};
        scene.parent->addChild(scene.nearSquare);
        scene.nearSquare->setWorldPosition(dvec3(0, 0, 5));
        c.arrange(scene);
        const auto hit = WorldIntersection::create();
        const Ptr<Object> found =
            World::get()->getIntersection(dvec3(0.2, 0.3, 10), dvec3(0.2, 0.3, -10), c.mask, hit);
        const std::string expected = c.expected;
        if (expected.empty()) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found, expected == "near" ? scene.nearSquare : scene.farSquare);
        EXPECT_NEAR(Math::length(hit->getPoint() - dvec3(0.2, 0.3, expected == "near" ? 5 : 0)), 0.0, 1e-5);
    }
}

TEST_F(EngineIntersections, HitReportsWorldPointNormalSurfaceAndTriangleIndex) {
    const auto object = ObjectMeshStatic::create(squareMesh({"first", "second"}));
    object->setIntersection(0, 0);
    object->setTransform(Math::dmat4(Math::translate(Math::vec3(3, 0, 0)) * Math::rotateY(90.0f)));
    const auto hit = WorldIntersection::create();
    // The square now lies in the x = 3 plane, facing +x; this ray hits its second triangle.
    const Ptr<Object> found =
        World::get()->getIntersection(dvec3(10, 0.5, -0.5), dvec3(-10, 0.5, -0.5), 1, hit);
    ASSERT_TRUE(found);
    EXPECT_NEAR(Math::length(hit->getPoint() - dvec3(3, 0.5, -0.5)), 0.0, 1e-5);
    EXPECT_NEAR(std::abs(hit->getNormal().x), 1.0f, 1e-5f);
    EXPECT_EQ(hit->getSurface(), 1);
    EXPECT_EQ(hit->getIndex() % 3, 0);
    EXPECT_EQ(hit->getInstance(), -1);

    Math::vec3 point, normal;
    int index = -1;
    EXPECT_EQ(object->getIntersection(Math::vec3(0.5f, 0.5f, 1), Math::vec3(0.5f, 0.5f, -1), &point, &normal,
                                      nullptr, &index, 0),
              0);
    EXPECT_EQ(object->getIntersection(Math::vec3(0.5f, 0.5f, 1), Math::vec3(0.5f, 0.5f, -1), &point, &normal,
                                      nullptr, &index, 1),
              1);
}

TEST_F(EngineIntersections, ListsOrderSegmentHitsByEntryThenIdAndBoxHitsById) {
    const auto low = squareAt(dvec3(0, 0, 0));
    const auto high = squareAt(dvec3(0, 0, 4));
    const auto twin = squareAt(dvec3(0, 0, 4));
    const auto aside = squareAt(dvec3(50, 0, 0));
    Vector<Ptr<Object>> objects;
    ASSERT_EQ(World::get()->getIntersection(dvec3(0, 0, 10), dvec3(0, 0, -10), objects), 1);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0], high);
    EXPECT_EQ(objects[1], twin);
    EXPECT_EQ(objects[2], low);

    Vector<Ptr<Node>> nodes;
    World::get()->getIntersection(Math::WorldBoundBox(dvec3(-2, -2, -1), dvec3(60, 2, 1)), nodes);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0], low);
    EXPECT_EQ(nodes[1], aside);

    const Math::WorldBoundFrustum frustum(Math::perspective(30.0f, 1.0f, 0.1f, 100.0f),
                                          Math::lookAt(dvec3(0, 0, 20), dvec3(0, 0, 0), dvec3(0, 1, 0)));
    World::get()->getIntersection(frustum, nodes);
    EXPECT_EQ(nodes.size(), 3u);
}
