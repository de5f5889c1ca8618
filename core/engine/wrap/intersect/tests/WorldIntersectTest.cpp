/*
 * Checks the screen, segment, plane, ground and terrain queries of WorldIntersect against a real
 * scene in a started engine. SetUp places the player and one box, and ScreenOf turns a known world
 * point into a pixel that the tests pass back through the queries, so the expected hit follows
 * from plain geometry. A pixel belongs to the view it was taken in, so it must be computed after
 * the Look call it is meant for. Output points are often preset to odd values to show whether a
 * query wrote to them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/engine/wrap/intersect/WorldIntersect.h"
#include "core/engine/wrap/intersect/tests/IntersectFixture.h"

using namespace ZKSmartUnigine;
using Unigine::Ptr;
using Unigine::Math::dvec3;
using Unigine::Math::ivec2;
using Unigine::Math::vec3;

namespace {

// The player 10 units south of a 2-unit box at the origin, looking north.
class WorldIntersectTest : public IntersectTest {
protected:
    void SetUp() override {
        IntersectTest::SetUp();
        Look(dvec3(0, -10, 1), vec3(0, 1, 0));
        m_box = Box(dvec3(0, 0, 1), vec3(1, 1, 1));
        // The middle of the box's south face. The box reaches one unit from its centre each way,
        // so a level ray from y = -10 meets it at y = -1.
        m_centre = ScreenOf(dvec3(0, -1, 1));
    }

    Ptr<Unigine::ObjectMeshStatic> m_box;
    ivec2 m_centre;
};

TEST_F(WorldIntersectTest, ScreenRayFindsTheFirstObjectUnderTheMask) {
    struct Case {
        const char* name;
        // Runs after the case's new box exists. The lambdas capture the fixture and read m_box
        // when called, so they change that new box.
        std::function<void()> arrange;
        std::int32_t mask;
        bool hit;
    };
    const Case cases[] = {
        {"all bits", [] {}, -1, true},
        {"the controller's bit", [] {}, 1, true},
        {"the scene mask", [] {}, kSceneIntersectionMask, true},
        {"bit 8 alone misses ordinary surfaces", [] {}, kVirObjIntersectionMask, false},
        {"bit 8 finds a surface that carries it",
         [this] { m_box->setIntersectionMask(8, 0); }, kVirObjIntersectionMask, true},
        {"the scene mask never finds bit 8 alone",
         [this] { m_box->setIntersectionMask(8, 0); }, kSceneIntersectionMask, false},
        {"Intersection switched off", [this] { m_box->setIntersection(0, 0); }, -1, false},
        {"disabled parent",
         [this] {
             // The box itself stays enabled; switching off the parent alone must be enough to hide
             // it from the ray.
             const auto parent = Unigine::NodeDummy::create();
             m_box->setParent(parent);
             parent->setEnabled(0);
             parent->release();
         },
         -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.clear();
        // A new box for each case, so a mask or parent set by an earlier case does not carry over.
        m_box = Box(dvec3(0, 0, 1), vec3(1, 1, 1));
        c.arrange();
        // Differs from the expected hit in y and z, so the checks below pass only if the query
        // wrote the point.
        dvec3 point(7, 7, 7);
        const Ptr<Unigine::Object> object = IntersectWorldByScreen(&point, c.mask, m_centre.x, m_centre.y);
        EXPECT_EQ(bool(object), c.hit);
        if (!c.hit) continue;
        EXPECT_EQ(object->getID(), m_box->getID());
        EXPECT_NEAR(point.y, -1.0, 1e-4);
        // Looser than the check on y: rounding to a whole pixel shifts the ray sideways across the
        // face, while y is fixed by the face itself.
        EXPECT_NEAR(point.z, 1.0, 0.05);
        EXPECT_TRUE(IntersectWorldByScreen(nullptr, c.mask, m_centre.x, m_centre.y));
    }
}

TEST_F(WorldIntersectTest, SegmentTestsHitTheBoxAndMissBesideIt) {
    dvec3 point;
    EXPECT_TRUE(IntersectWorldBySegment(dvec3(0, -5, 1), dvec3(0, 5, 1), &point, -1));
    EXPECT_NEAR(point.y, -1.0, 1e-6);
    // Runs from north to south, so the first face met is the one at y = 1.
    EXPECT_TRUE(IntersectSceneBySegment(dvec3(0.5, 5, 1.5), dvec3(0.5, -5, 1.5), point));
    EXPECT_NEAR(point.y, 1.0, 1e-6);
    EXPECT_NEAR(point.x, 0.5, 1e-6);

    const dvec3 untouched(3, 4, 5);
    point = untouched;
    EXPECT_FALSE(IntersectWorldBySegment(dvec3(5, -5, 1), dvec3(5, 5, 1), nullptr, -1));
    EXPECT_FALSE(IntersectSceneBySegment(dvec3(5, -5, 1), dvec3(5, 5, 1), point));
    EXPECT_EQ(point.x, untouched.x);
    EXPECT_EQ(point.z, untouched.z);
    // The segment stops at y = -3, two units before the face at y = -1.
    EXPECT_FALSE(IntersectSceneBySegment(dvec3(0, -5, 1), dvec3(0, -3, 1), point)) << "segment ends short of the box";
}

TEST_F(WorldIntersectTest, SceneTestStopsAtAnObjectOfAnotherKind) {
    const Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
    m_box->getMesh(mesh);
    auto screen = Unigine::ObjectMeshDynamic::create(mesh);
    // Puts the second object between the player at y = -10 and the box, on the same line of sight.
    screen->setWorldPosition(dvec3(0, -4, 1));
    dvec3 point(3, 4, 5);
    // The pick must fail at the nearer object, not look past it to the box, and must leave the
    // point alone.
    EXPECT_FALSE(PickPointByScreen(m_centre.x, m_centre.y, point));
    EXPECT_EQ(point.x, 3.0);
    EXPECT_TRUE(IntersectWorldByScreen(nullptr, -1, m_centre.x, m_centre.y));

    screen.destroy();
    EXPECT_TRUE(PickPointByScreen(m_centre.x, m_centre.y, point));
    EXPECT_NEAR(point.y, -1.0, 1e-4);
}

TEST_F(WorldIntersectTest, SkyGivesNoHitButRayAndPlanePoints) {
    // The line from (0, -10, 1) to this point is already above z = 30 when it reaches the box,
    // whose top is at z = 2.
    const ivec2 sky = ScreenOf(dvec3(0, 0, 40));
    dvec3 point(3, 4, 5);
    EXPECT_FALSE(IntersectWorldByScreen(&point, -1, sky.x, sky.y));
    point = dvec3(3, 4, 5);
    EXPECT_FALSE(PickPointByScreen(sky.x, sky.y, point));
    EXPECT_FALSE(PickTerrainByScreen(sky.x, sky.y, point));
    EXPECT_EQ(point.x, 3.0);

    ASSERT_TRUE(GetRayPointByScreen(sky.x, sky.y, point, 50.0f));
    dvec3 p0, p1;
    GetCurrentPlayer()->getDirectionFromScreen(p0, p1, sky.x, sky.y);
    EXPECT_NEAR(Unigine::Math::length(point - p0), 50.0, 1e-6);
    const dvec3 along = Unigine::Math::normalize(p1 - p0);
    // A length of 50 together with a projection of 50 puts the point on the ray and ahead of its
    // start.
    EXPECT_NEAR(Unigine::Math::dot(point - p0, along), 50.0, 1e-6);

    // The plane facing the view through the box's front face.
    ASSERT_TRUE(GetPlanePointByScreen(sky.x, sky.y, dvec3(0, -1, 0), point));
    EXPECT_NEAR(point.y, -1.0, 1e-6);
    dvec3 again;
    ASSERT_TRUE(GetPlanePointByScreen(sky.x, sky.y, dvec3(0, -1, 0), again));
    EXPECT_EQ(point.x, again.x);
    EXPECT_EQ(point.z, again.z);
}

TEST_F(WorldIntersectTest, TwoPlanePointsGiveThePanOffset) {
    const ivec2 a = ScreenOf(dvec3(0, -1, 1)), b = ScreenOf(dvec3(0.5, -1, 1.5));
    dvec3 from, to;
    ASSERT_TRUE(GetPlanePointByScreen(a.x, a.y, dvec3(0, -1, 0), from));
    ASSERT_TRUE(GetPlanePointByScreen(b.x, b.y, dvec3(0, -1, 0), to));
    // Both pixels are rounded, hence the wide tolerance in x and z; y agrees closely because both
    // points lie in the plane y = -1.
    EXPECT_NEAR(to.x - from.x, 0.5, 0.02);
    EXPECT_NEAR(to.z - from.z, 0.5, 0.02);
    EXPECT_NEAR(to.y - from.y, 0.0, 1e-6);
}

TEST_F(WorldIntersectTest, GroundPointTakesTheHeightAndRefusesAParallelRay) {
    Look(dvec3(10, -10, 10), vec3(0, 1, -1));
    const ivec2 at = ScreenOf(dvec3(10, 4, 0));
    dvec3 point;
    ASSERT_TRUE(GetGroundPointByScreen(at.x, at.y, point, 5.0f));
    EXPECT_NEAR(point.x, 10.0, 0.05);
    // The height argument only fills in z. Meeting the ray at height 5 would give y = -3, halfway
    // between -10 and 4, but the expected y is that of the ground at 0.
    EXPECT_NEAR(point.y, 4.0, 0.05);
    EXPECT_EQ(point.z, 5.0);

    Look(dvec3(0, 0, 3), vec3(0, 1, 0));
    dvec3 p0, p1;
    const int row = Unigine::App::get()->getHeight() / 2;
    GetCurrentPlayer()->getDirectionFromScreen(p0, p1, 10, row);
    // The refusal below depends on an exactly level ray, so this is asserted first.
    ASSERT_EQ(p0.z, p1.z) << "the middle row looks level";
    point = dvec3(1, 2, 3);
    EXPECT_FALSE(GetGroundPointByScreen(10, row, point, 0.0f));
    EXPECT_EQ(point.x, 1.0);
}

TEST_F(WorldIntersectTest, TerrainPickGivesTheFirstSceneHitAlongTheRay) {
    FlatTerrain("ground", 5, 5.0f);
    Look(dvec3(10, -10, 10), vec3(0, 1, -1));
    m_boxes.clear();

    dvec3 point;
    ivec2 at = ScreenOf(dvec3(10, 10, 0));
    ASSERT_TRUE(PickTerrainByScreen(at.x, at.y, point));
    EXPECT_NEAR(point.x, 10.0, 0.05);
    EXPECT_NEAR(point.y, 10.0, 0.05);
    EXPECT_NEAR(point.z, 0.0, 1e-4);

    // A building standing in front of the terrain gives the building's point.
    Box(dvec3(10, 5, 2), vec3(2, 2, 2));
    ASSERT_TRUE(PickTerrainByScreen(at.x, at.y, point));
    // The ray falls 10 units over 20, so at the south face, y = 3, it is at z = 3.5, within the
    // building's 0 to 4.
    EXPECT_GT(point.z, 0.5);
    EXPECT_NEAR(point.y, 3.0, 0.05) << "the building's south face";

    // Beside the terrain the ray meets no terrain.
    at = ScreenOf(dvec3(-30, 10, 0));
    EXPECT_FALSE(PickTerrainByScreen(at.x, at.y, point));
}

TEST_F(WorldIntersectTest, ObjectTestRunsInTheObjectsOwnSpace) {
    m_box->setWorldTransform(Unigine::Math::translate(dvec3(3, 0, 1)) * Unigine::Math::dmat4(Unigine::Math::rotateZ(90.0f)));
    dvec3 point;
    EXPECT_NE(IntersectObjectBySegment(m_box, dvec3(3, -5, 1.5), dvec3(3, 5, 1.5), &point), 0);
    EXPECT_NEAR(point.x, 3.0, 1e-5);
    // The answer is in world coordinates: the moved box spans x from 2 to 4, and its south face is
    // still at y = -1 after the quarter turn.
    EXPECT_NEAR(point.y, -1.0, 1e-5);
    EXPECT_NEAR(point.z, 1.5, 1e-5);
    // This segment would hit the box at its old place, x = 0, so a miss shows that the transform
    // is applied.
    EXPECT_EQ(IntersectObjectBySegment(m_box, dvec3(0, -5, 1.5), dvec3(0, 5, 1.5), nullptr), 0);
    EXPECT_EQ(IntersectObjectBySegment({}, dvec3(3, -5, 1.5), dvec3(3, 5, 1.5), &point), 0);

    const ivec2 at = ScreenOf(dvec3(3, -1, 1));
    EXPECT_NE(IntersectObjectByScreen(m_box, &point, at.x, at.y), 0);
    EXPECT_NEAR(point.y, -1.0, 1e-4);
}

}  // namespace
