/*
 * Checks the manager's picks against a box of known size, a flat terrain and a mesh cluster. Each
 * test places the camera with Look, turns a world point into a pixel with ScreenOf, picks at that
 * pixel and compares the result with the point it began with. Misses are checked as closely as
 * hits, since PickPoint moves its output on a miss, whereas the segment, terrain and ground picks
 * keep theirs and the triangle pick adds nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/wrap/intersect/tests/IntersectFixture.h"
#include "platform/engine/Mesh.h"

using namespace ZKSmartUnigine;
using Unigine::Ptr;
using Unigine::Math::dvec3;
using Unigine::Math::ivec2;
using Unigine::Math::vec3;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

namespace {

// The player 10 units south of a 2-unit box at the origin, looking north.
class EngineMgrPickingTest : public IntersectTest {
protected:
    void SetUp() override {
        IntersectTest::SetUp();
        m_mgr = m_context->GetEngineMgr();
        ASSERT_TRUE(m_mgr);
        // The eye is level with the box's centre. The box reaches from -1 to 1 in x and y and from
        // 0 to 2 in z, so the face the camera sees lies at y = -1.
        Look(dvec3(0, -10, 1), vec3(0, 1, 0));
        m_box = Box(dvec3(0, 0, 1), vec3(1, 1, 1));
    }
    // The box's mesh as a cluster file with instances 3 and 6 units east.
    Ptr<Unigine::ObjectMeshCluster> Cluster() {
        const Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
        m_box->getMesh(mesh);
        // The mesh is saved in the data folder because the cluster is created from a file name
        // relative to it.
        EXPECT_EQ(mesh->save((DataFolder() + "box.mesh").c_str()), 1);
        const auto cluster = Unigine::ObjectMeshCluster::create("box.mesh");
        // These matrices are relative to the cluster, which is then raised by 1, so the instances'
        // centres lie at (3, 0, 1) and (6, 0, 1).
        cluster->createMeshes({Unigine::Math::translate(vec3(3, 0, 0)), Unigine::Math::translate(vec3(6, 0, 0))});
        cluster->setWorldPosition(dvec3(0, 0, 1));
        return cluster;
    }

    IZKUNEngineMgr* m_mgr = nullptr;
    Ptr<Unigine::ObjectMeshStatic> m_box;
};

// A tolerance of 0 demands equal values, which the tests use to show that an output was left
// alone.
void ExpectAt(const CZKIMPosition& p, double x, double y, double z, double tolerance) {
    EXPECT_NEAR(p.GetX(), x, tolerance);
    EXPECT_NEAR(p.GetY(), y, tolerance);
    EXPECT_NEAR(p.GetZ(), z, tolerance);
}

TEST_F(EngineMgrPickingTest, PointPickFallsBackToFiftyUnitsAlongTheRay) {
    CZKIMPosition point;
    // The middle of the south face. A pixel has whole coordinates, so the picked point is only
    // near this one, hence the tolerance of 0.05.
    const ivec2 box = ScreenOf(dvec3(0, -1, 1));
    EXPECT_TRUE(m_mgr->PickPoint(box.x, box.y, point));
    ExpectAt(point, 0.0, -1.0, 1.0, 0.05);

    // From the eye at (0, -10, 1) this ray climbs 39 units over 10, so it is already at about z =
    // 36 above the box's front edge.
    const ivec2 sky = ScreenOf(dvec3(0, 0, 40));
    EXPECT_FALSE(m_mgr->PickPoint(sky.x, sky.y, point));
    dvec3 p0, p1;
    GetCurrentPlayer()->getDirectionFromScreen(p0, p1, sky.x, sky.y);
    // The expected point is built from the player's own ray, so it checks both the direction and
    // the distance of 50 from the ray's start.
    const dvec3 expected = p0 + Unigine::Math::normalize(p1 - p0) * 50.0;
    ExpectAt(point, expected.x, expected.y, expected.z, 1e-5);
    EXPECT_NEAR(point.DistToPt(CZKIMPosition(p0.x, p0.y, p0.z)), 50.0, 1e-5);
}

TEST_F(EngineMgrPickingTest, SegmentAndTerrainPicksLeaveTheOutputOnAMiss) {
    CZKIMPosition point(7, 8, 9);
    // The segment runs north through the box at x = 0.5 and z = 1.5 and crosses two faces. The
    // nearer one, at y = -1, must be reported.
    EXPECT_TRUE(m_mgr->IntersectSegment(CZKIMPosition(0.5, -5, 1.5), CZKIMPosition(0.5, 5, 1.5), point));
    ExpectAt(point, 0.5, -1.0, 1.5, 1e-6);
    point = CZKIMPosition(7, 8, 9);
    // At x = 5 the segment passes beside the box, which ends at x = 1.
    EXPECT_FALSE(m_mgr->IntersectSegment(CZKIMPosition(5, -5, 1), CZKIMPosition(5, 5, 1), point));
    ExpectAt(point, 7, 8, 9, 0.0);

    FlatTerrain("ground", 5, 5.0f);
    m_boxes.clear();
    Look(dvec3(10, -10, 10), vec3(0, 1, -1));
    const ivec2 on = ScreenOf(dvec3(12, 6, 0));
    EXPECT_TRUE(m_mgr->PickTerrain(on.x, on.y, point));
    ExpectAt(point, 12.0, 6.0, 0.0, 0.05);
    point = CZKIMPosition(7, 8, 9);
    const ivec2 off = ScreenOf(dvec3(-30, 6, 0));
    EXPECT_FALSE(m_mgr->PickTerrain(off.x, off.y, point));
    ExpectAt(point, 7, 8, 9, 0.0);
}

TEST_F(EngineMgrPickingTest, GroundPointLiesOnZeroOrFails) {
    // The camera is 10 units up and looks down at 45 degrees, so the rows around the middle of the
    // screen meet the ground.
    Look(dvec3(10, -10, 10), vec3(0, 1, -1));
    CZKIMPosition point;
    const ivec2 at = ScreenOf(dvec3(-4, 20, 0));
    EXPECT_TRUE(m_mgr->PickGroundPoint(at.x, at.y, point));
    ExpectAt(point, -4.0, 20.0, 0.0, 0.1);
    // The position along the ground suffers from pixel rounding, but the height must be exactly
    // zero.
    EXPECT_EQ(point.GetZ(), 0.0);

    // Level view: the middle row never meets the ground.
    Look(dvec3(0, 0, 3), vec3(0, 1, 0));
    point = CZKIMPosition(7, 8, 9);
    EXPECT_FALSE(m_mgr->PickGroundPoint(10, Unigine::App::get()->getHeight() / 2, point));
    ExpectAt(point, 7, 8, 9, 0.0);
}

TEST_F(EngineMgrPickingTest, TrianglePickAppendsTheHitTrianglesWorldCorners) {
    // A quarter turn maps the cube onto itself, so the south face is still at y = -1 although
    // another side of the mesh now forms it.
    m_box->setWorldTransform(Unigine::Math::translate(dvec3(0, 0, 1)) *
                             Unigine::Math::dmat4(Unigine::Math::rotateZ(90.0f)));
    // Seen from the face's centre the aim is 0.2 across and 0.3 up. That is off both diagonals, so
    // the hit falls clearly inside one triangle and not on the edge between two.
    const ivec2 at = ScreenOf(dvec3(0.2, -1, 1.3));
    std::vector<CZKIMPosition> points;
    ASSERT_TRUE(m_mgr->PickTriangle(at.x, at.y, points));
    ASSERT_EQ(points.size(), 3u);
    // The second pick uses the same vector on purpose: its three corners must follow the first
    // three, and the loop compares the two sets without tolerance.
    ASSERT_TRUE(m_mgr->PickTriangle(at.x, at.y, points));
    ASSERT_EQ(points.size(), 6u);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(points[k].GetY(), -1.0, 1e-5) << "a corner of the south face";
        EXPECT_NEAR(std::abs(points[k].GetX()), 1.0, 1e-5);
        EXPECT_NEAR(std::abs(points[k].GetZ() - 1.0), 1.0, 1e-5);
        EXPECT_TRUE(points[k].IsEqual(points[k + 3], 0.0));
    }

    const ivec2 sky = ScreenOf(dvec3(0, 0, 40));
    EXPECT_FALSE(m_mgr->PickTriangle(sky.x, sky.y, points));
    EXPECT_EQ(points.size(), 6u);
}

TEST_F(EngineMgrPickingTest, TrianglePickOnAClusterReadsTheHitInstance) {
    m_boxes.clear();
    const auto cluster = Cluster();
    // The second instance spans x = 5 to 7 and the first 2 to 4, so a ray towards x = 6.3 passes
    // the first one by.
    const ivec2 at = ScreenOf(dvec3(6.3, -1, 1.4));
    std::vector<CZKIMPosition> points;
    ASSERT_TRUE(m_mgr->PickTriangle(at.x, at.y, points));
    ASSERT_EQ(points.size(), 3u);
    for (const CZKIMPosition& p : points) {
        EXPECT_NEAR(p.GetY(), -1.0, 1e-5);
        // Corners of the first instance would lie at x = 2 or 4, which is 4 or 2 away from 6
        // instead of 1.
        EXPECT_NEAR(std::abs(p.GetX() - 6.0), 1.0, 1e-5) << "the second instance";
    }
}

TEST_F(EngineMgrPickingTest, TrianglePickOnAnotherKindReportsAHitWithoutCorners) {
    const Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
    m_box->getMesh(mesh);
    // This object holds the same mesh but is neither a static mesh nor a cluster, so both casts in
    // the triangle pick give null.
    const auto screen = Unigine::ObjectMeshDynamic::create(mesh);
    // It spans y = -5 to -3 and so stands in front of the static box, which would otherwise be hit
    // and deliver corners.
    screen->setWorldPosition(dvec3(0, -4, 1));
    const ivec2 at = ScreenOf(dvec3(0, -1, 1));
    std::vector<CZKIMPosition> points;
    EXPECT_TRUE(m_mgr->PickTriangle(at.x, at.y, points));
    EXPECT_TRUE(points.empty());
}

}  // namespace
