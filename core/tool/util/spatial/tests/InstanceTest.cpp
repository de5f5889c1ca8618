/*
 * Checks how matrices move spatial objects: first the matrix arithmetic, then a primitive seen
 * through a matrix, then single objects and clusters placed in a scene. The scene tests add the
 * unit square from unitSquare(), place it, and look for it with a downward ray or a box, often
 * both where it should be and where it should not. A hit names the object the caller added as its
 * owner, while the hit's primitive delivers world coordinates. The scene takes over the unique_ptr
 * it is given, so the tests go on with a plain pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/tool/util/spatial/PrimitiveCluster.h"
#include "core/tool/util/spatial/SpatialMatrix.h"
#include "core/tool/util/spatial/SpatialMembers.h"
#include "core/tool/util/spatial/SpatialScene.h"
#include "core/tool/util/spatial/SpatialTransform.h"
#include "core/tool/util/spatial/tests/SpatialTestData.h"

namespace {

using glm::Matrix4;
using glm::Vec3;
using spatial_test::boxOf;
using spatial_test::makePrimitive;
using Spatial = glm::PrimitiveSpatial<double, 0>;
using Cluster = glm::PrimitiveCluster<double, 0>;

// Elements 12 to 14 hold the move, so the matrix is stored column by column; turnAndMove relies on
// the same order when it sets m[1] and m[4].
Matrix4<double> translation(double x, double y, double z) {
    Matrix4<double> m = glm::IdentityMatrix<double>();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

Matrix4<double> scaling(double s) {
    Matrix4<double> m = glm::IdentityMatrix<double>();
    m[0] = m[5] = m[10] = s;
    return m;
}

// Quarter turn about z followed by a move: (x, y, z) -> (-y + tx, x + ty, z + tz).
Matrix4<double> turnAndMove(double tx, double ty, double tz) {
    Matrix4<double> m = translation(tx, ty, tz);
    m[0] = 0;
    m[1] = 1;
    m[4] = -1;
    m[5] = 0;
    return m;
}

// The unit square at z = 0 as two triangles, vertex ids 7, 8, 9, 10.
std::unique_ptr<glm::FloatTriangleSpatial> unitSquare() {
    // Triangle 0 covers the half with x + y up to 1 and triangle 1 the rest, so the query point
    // tells which element to expect. The ids differ from the array positions 0 to 3, which exposes
    // a mix-up of the two.
    auto spatial = std::make_unique<glm::FloatTriangleSpatial>(
        makePrimitive({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 1, 3, 2}, {7, 8, 9, 10}));
    spatial->BuildTree();
    return spatial;
}

// Starts above the highest placement used here (z = 5) and runs straight down, so x and y alone
// decide what the ray meets.
SpatialQuery downRay(double x, double y) {
    SpatialQuery query;
    query.origin = {x, y, 50};
    query.direction = {0, 0, -1};
    query.tolerance = 0.1;
    return query;
}

SpatialQuery boxAround(Vec3<double> lo, Vec3<double> hi) {
    SpatialQuery query;
    query.boxMode = true;
    query.box = boxOf(lo, hi);
    return query;
}

// The matrix maps p to (8.25, -0.5, 9): x is 0.5 * 1.5 + 4 + 0.25 * 2 + 3. Its determinant is 1,
// so an inverse exists and must lead back to p up to rounding.
TEST(SpatialMatrixTest, InverseUndoesTheMatrix) {
    Matrix4<double> m = turnAndMove(3, -2, 7);
    m[0] = 0.5;  // some shear and scale as well
    m[8] = 0.25;
    Matrix4<double> inverse;
    ASSERT_TRUE(glm::InvertMatrix(m, inverse));
    const Vec3<double> p{1.5, -4, 2};
    const Vec3<double> back = glm::TransformPoint(inverse, glm::TransformPoint(m, p));
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);
    EXPECT_NEAR(back.z, p.z, 1e-12);
    // A scale of 0 flattens everything onto one point, which cannot be undone; the return value
    // has to say so.
    EXPECT_FALSE(glm::InvertMatrix(scaling(0), inverse));
}

TEST(SpatialMatrixTest, BoxTransformTakesTheBoxOfTheMovedCorners) {
    const glm::Box3<double> box = boxOf({0, 0, 0}, {2, 1, 1});
    // The turn makes x' = 10 - y and y' = x. With y in 0..1 and x in 0..2 the new box spans 9..10
    // and 0..2, so minimum and maximum must be taken afresh after the move.
    const glm::Box3<double> turned = glm::TransformBox(turnAndMove(10, 0, 0), box);
    EXPECT_EQ(turned.Min(), (Vec3<double>{9, 0, 0}));
    EXPECT_EQ(turned.Max(), (Vec3<double>{10, 2, 1}));
    glm::Box3<double> partial = box;
    // A complete box has all six bits set (0x3F). With one missing the box is expected back
    // unmoved, with its minimum still at the origin instead of (9, 0, 0).
    partial.valid = 0x1F;
    EXPECT_EQ(glm::TransformBox(turnAndMove(10, 0, 0), partial).Min(), box.Min());
    EXPECT_EQ(glm::TransformBox(glm::IdentityMatrix<double>(), box).Max(), box.Max());
}

TEST(PrimitiveInstanceTest, MovesVerticesAndBoxAndNamesItsInstance) {
    auto square = unitSquare();
    // The instance number 4 takes the place of each vertex id: vertex 3 answers 4, not its own 10.
    // Indices pass through unchanged.
    glm::PrimitiveInstance<double, 0> placed(4, square->GetPrimitive(), turnAndMove(10, 0, 0));
    EXPECT_EQ(placed.GetVertex(1), (Vec3<double>{10, 1, 0}));
    EXPECT_EQ(placed.GetBox().Min(), (Vec3<double>{9, 0, 0}));
    EXPECT_TRUE(placed.HasVertexIds());
    EXPECT_EQ(placed.GetVertexId(3), 4u);
    EXPECT_EQ(placed.GetIndex(4), 3u);
    EXPECT_EQ(placed.GetMatrix(), turnAndMove(10, 0, 0));

    // A number of -1 means no instance, so the primitive's own ids show through.
    glm::PrimitiveInstance<double, 0> unnamed(-1, square->GetPrimitive(), translation(1, 0, 0));
    EXPECT_EQ(unnamed.GetVertexId(3), 10u);
}

TEST(SetSpatialMatrixTest, MatricesMoveHits) {
    SpatialScene scene;
    Spatial* object = scene.AddSpatial(unitSquare());
    ASSERT_TRUE(glm::SetSpatialMatrix(scene, object, translation(10, 0, 5)));
    ASSERT_NE(object->GetWrapper(), nullptr);

    SpatialQueryResult result;
    EXPECT_FALSE(scene.Query(downRay(0.25, 0.25), result));
    // In the square's own coordinates this is (0.75, 0.75); the sum is above 1, hence triangle 1.
    ASSERT_TRUE(scene.Query(downRay(10.75, 0.75), result));
    ASSERT_EQ(result.hits.size(), 1u);
    EXPECT_EQ(result.hits[0].owner, object);
    EXPECT_EQ(result.hits[0].elements, (std::vector<uint32_t>{1}));
    EXPECT_EQ(result.hitPoint, (Vec3<double>{10.75, 0.75, 5}));
    EXPECT_EQ(result.hits[0].primitive->GetVertex(3), (Vec3<double>{11, 1, 5}));
    EXPECT_EQ(result.hits[0].primitive->GetVertexId(3), 10u);

    // Emptied so that hits[0] below can only come from the queries that follow.
    result.hits.clear();
    EXPECT_FALSE(scene.Query(boxAround({-1, -1, -1}, {2, 2, 1}), result));
    ASSERT_TRUE(scene.Query(boxAround({10.9, 0.9, 4}, {12, 2, 6}), result));
    // Triangle 0 has no point in this box, yet its bounding box reaches in. Both elements are
    // expected, so a box hit does not promise that the triangle itself enters the box.
    EXPECT_EQ(result.hits[0].elements, (std::vector<uint32_t>{0, 1}));

    // Scaled by 4: the ray meets the triangle at world height 0, the point comes back in world units.
    ASSERT_TRUE(glm::SetSpatialMatrix(scene, object, scaling(4)));
    result.hits.clear();
    ASSERT_TRUE(scene.Query(downRay(3, 0.5), result));
    // Divided by 4 the ray runs through (0.75, 0.125), whose sum is below 1, hence triangle 0.
    EXPECT_EQ(result.hits[0].elements, (std::vector<uint32_t>{0}));
    EXPECT_NEAR(result.hitPoint.x, 3, 1e-12);
    // Height 0 also shows that a new matrix replaces the earlier one; the old move by 5 must not
    // be combined with it.
    EXPECT_NEAR(result.hitPoint.z, 0, 1e-12);

    // The identity keeps the wrapper and puts the object back in place.
    Spatial* wrapper = object->GetWrapper();
    ASSERT_TRUE(glm::SetSpatialMatrix(scene, object, glm::IdentityMatrix<double>()));
    EXPECT_EQ(object->GetWrapper(), wrapper);
    EXPECT_EQ(wrapper->GetPrimitive()->GetBox().Max(), (Vec3<double>{1, 1, 0}));
    EXPECT_TRUE(scene.Query(downRay(0.25, 0.25), result));

    // Removal is asked for by the object, not by its wrapper, and must take the placed form out as
    // well.
    scene.RemoveSpatial(object);
    EXPECT_TRUE(scene.GetObjects().empty());
    EXPECT_FALSE(scene.Query(downRay(0.25, 0.25), result));
}

// The call succeeds but creates no wrapper, as the object already lies where the identity would
// put it.
TEST(SetSpatialMatrixTest, IdentityOnAnUnwrappedObjectChangesNothing) {
    SpatialScene scene;
    Spatial* object = scene.AddSpatial(unitSquare());
    EXPECT_TRUE(glm::SetSpatialMatrix(scene, object, glm::IdentityMatrix<double>()));
    EXPECT_EQ(object->GetWrapper(), nullptr);
    SpatialQueryResult result;
    EXPECT_TRUE(scene.Query(downRay(0.25, 0.25), result));
}

// Three refusals: no object, a cluster (which is placed through SetInstance), and an object that
// was not added to this scene. The last must also stay without a wrapper.
TEST(SetSpatialMatrixTest, RefusesNullClustersAndStrangers) {
    SpatialScene scene;
    Spatial* cluster = scene.AddSpatial(std::make_unique<Cluster>(unitSquare()));
    auto stranger = unitSquare();
    EXPECT_FALSE(glm::SetSpatialMatrix(scene, nullptr, translation(1, 0, 0)));
    EXPECT_FALSE(glm::SetSpatialMatrix(scene, cluster, translation(1, 0, 0)));
    EXPECT_FALSE(glm::SetSpatialMatrix(scene, stranger.get(), translation(1, 0, 0)));
    EXPECT_EQ(stranger->GetWrapper(), nullptr);
}

// Setting the matrix succeeds although it has no inverse. Queries then find nothing, even through
// the origin, where the whole square has collapsed.
TEST(SetSpatialMatrixTest, SingularMatrixFindsNothing) {
    SpatialScene scene;
    Spatial* object = scene.AddSpatial(unitSquare());
    ASSERT_TRUE(glm::SetSpatialMatrix(scene, object, scaling(0)));
    SpatialQueryResult result;
    EXPECT_FALSE(scene.Query(downRay(0, 0), result));
    EXPECT_FALSE(scene.Query(boxAround({-1, -1, -1}, {1, 1, 1}), result));
}

TEST(PrimitiveClusterTest, PlacementsAreFoundWithTheirInstanceNumber) {
    auto cluster = std::make_unique<Cluster>(unitSquare());
    // One placement is set before the cluster joins the scene and one after; both must be found.
    cluster->SetInstance(0, translation(10, 0, 0));
    // Taken before the move, since the unique_ptr is empty afterwards.
    Cluster* raw = cluster.get();
    SpatialScene scene;
    EXPECT_EQ(scene.AddSpatial(std::move(cluster)), raw);
    raw->SetInstance(3, turnAndMove(20, 0, 0));

    struct Case {
        double x, y;
        uint32_t instance;
        Vec3<double> point;
    };
    // For instance 3, x' = 20 - y and y' = x, so (19.5, 0.5) is (0.5, 0.5) in the square. That
    // lies on the shared diagonal, so the loop does not assert which triangle is hit.
    const Case cases[] = {{10.25, 0.25, 0, {10.25, 0.25, 0}}, {19.5, 0.5, 3, {19.5, 0.5, 0}}};
    for (const Case& c : cases) {
        SpatialQueryResult result;
        ASSERT_TRUE(scene.Query(downRay(c.x, c.y), result));
        ASSERT_EQ(result.hits.size(), 1u);
        const SpatialHit& hit = result.hits[0];
        EXPECT_EQ(hit.owner, raw);
        EXPECT_TRUE(hit.cluster);
        EXPECT_EQ(result.hitPoint, c.point);
        // An element is a triangle number; three times that is the position of its first index.
        // Any corner will do, because they all carry the instance number as id.
        const uint32_t vertex = hit.primitive->GetIndex(3 * hit.elements[0]);
        EXPECT_EQ(hit.primitive->GetVertexId(vertex), c.instance);
    }
    // The prototype is only a pattern: without a placement at the origin nothing is found there.
    SpatialQueryResult none;
    EXPECT_FALSE(scene.Query(downRay(0.25, 0.25), none));

    SpatialQueryResult boxed;
    ASSERT_TRUE(scene.Query(boxAround({-100, -100, -1}, {100, 100, 1}), boxed));
    EXPECT_EQ(boxed.hits.size(), 2u);
}

TEST(PrimitiveClusterTest, SetInstanceTwiceKeepsOnePlacementWithTheSecondMatrix) {
    SpatialScene scene;
    // AddSpatial returns the very object it was given as a base pointer, so casting back to
    // Cluster is valid.
    auto* cluster = static_cast<Cluster*>(scene.AddSpatial(std::make_unique<Cluster>(unitSquare())));
    cluster->SetInstance(5, translation(10, 0, 0));
    cluster->SetInstance(5, translation(30, 0, 0));
    EXPECT_EQ(cluster->GetInstances().size(), 1u);
    SpatialQueryResult result;
    EXPECT_FALSE(scene.Query(downRay(10.5, 0.5), result));
    EXPECT_TRUE(scene.Query(downRay(30.5, 0.5), result));
}

TEST(PrimitiveClusterTest, ClearInstancesTakesThePlacementsOutOfTheScene) {
    SpatialScene scene;
    auto* cluster = static_cast<Cluster*>(scene.AddSpatial(std::make_unique<Cluster>(unitSquare())));
    // Placements stand 2 apart, the last covering x from 38 to 39, so the box below encloses all
    // 20.
    for (uint32_t n = 0; n < 20; ++n) cluster->SetInstance(n, translation(2.0 * n, 0, 0));
    SpatialQueryResult result;
    ASSERT_TRUE(scene.Query(boxAround({-1, -1, -1}, {100, 2, 1}), result));
    EXPECT_EQ(result.hits.size(), 20u);
    cluster->ClearInstances();
    EXPECT_TRUE(cluster->GetInstances().empty());
    result.hits.clear();
    EXPECT_FALSE(scene.Query(boxAround({-1, -1, -1}, {100, 2, 1}), result));
    // The flag set on the cluster has to reach the prototype.
    cluster->SetSelectable(false);
    EXPECT_FALSE(cluster->GetPrototype()->IsSelectable());
}

TEST(PrimitiveClusterTest, RemovingTheClusterRemovesItsPlacements) {
    SpatialScene scene;
    auto* cluster = static_cast<Cluster*>(scene.AddSpatial(std::make_unique<Cluster>(unitSquare())));
    cluster->SetInstance(1, translation(5, 0, 0));
    // A plain square at the origin must survive the cluster's removal.
    Spatial* other = scene.AddSpatial(unitSquare());
    scene.RemoveSpatial(cluster);
    SpatialQueryResult result;
    EXPECT_FALSE(scene.Query(downRay(5.5, 0.5), result));
    ASSERT_TRUE(scene.Query(downRay(0.5, 0.25), result));
    EXPECT_EQ(result.hits[0].owner, other);
}

}  // namespace
