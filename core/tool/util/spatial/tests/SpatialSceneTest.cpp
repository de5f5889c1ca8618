/*
 * Checks how a scene of spatial objects answers box and ray queries, and how adding, removing,
 * clearing and selectability change the answers. Each test hands small unit squares or lines to
 * the scene, which takes ownership, and keeps the returned raw pointer to recognise the owner of a
 * hit. Queries are made by boxQuery and rayQuery, and their triangles flag decides which kind of
 * object is searched. Box queries add to the hits already in the result, while a successful
 * nearest ray query replaces them.
 */
#include "core/tool/util/spatial/SpatialScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/tool/util/spatial/SpatialMembers.h"
#include "core/tool/util/spatial/tests/SpatialTestData.h"

namespace {

using glm::Vec3;
using spatial_test::boxOf;
using spatial_test::makePrimitive;
using Spatial = glm::PrimitiveSpatial<double, 0>;

// A square of two triangles at height z over [x, x + 1] x [0, 1].
std::unique_ptr<Spatial> square(float x, float z) {
    // The triangles share the diagonal from vertex 1 to vertex 2. A ray at (0.25, 0.25) over a
    // square at x = 0 therefore crosses triangle 0 only, away from that edge.
    auto spatial = std::make_unique<glm::FloatTriangleSpatial>(
        makePrimitive({{x, 0, z}, {x + 1, 0, z}, {x, 1, z}, {x + 1, 1, z}}, {0, 1, 2, 1, 3, 2}));
    spatial->BuildTree();
    return spatial;
}

// One segment along y = 0.5 for x from 0 to 1 at height z. It lies within the outline of square(0,
// z), so one query box can cover both kinds.
std::unique_ptr<Spatial> line(float z) {
    auto spatial =
        std::make_unique<glm::FloatSegmentSpatial>(spatial_test::makeSegments({{0, 0.5f, z}, {1, 0.5f, z}}));
    spatial->BuildTree();
    return spatial;
}

// Sets only the fields a box query needs and leaves the ray fields at their defaults.
SpatialQuery boxQuery(const glm::Box3<double>& box, bool triangles = true) {
    SpatialQuery query;
    query.boxMode = true;
    query.triangles = triangles;
    query.box = box;
    return query;
}

// Does not set boxMode, so it relies on the default of SpatialQuery being a ray query. With
// allHits false the scene reports the single nearest object.
SpatialQuery rayQuery(Vec3<double> origin, Vec3<double> direction, bool triangles, bool allHits) {
    SpatialQuery query;
    query.triangles = triangles;
    query.origin = origin;
    query.direction = direction;
    query.tolerance = 0.1;
    query.allHits = allHits;
    return query;
}

// Queries with a degenerate or incomplete box are refused and add no hits; the full box afterwards
// shows that the scene itself can be found.
TEST(SpatialSceneTest, BoxQueriesNeedACompleteBoxWithExtent) {
    SpatialScene scene;
    scene.AddSpatial(square(0, 0));
    SpatialQueryResult result;
    // Minimum and maximum are the same point. It lies on the square, so the refusal comes from the
    // missing extent and not from a miss.
    EXPECT_FALSE(scene.Query(boxQuery(boxOf({0.5, 0.5, 0}, {0.5, 0.5, 0})), result));
    glm::Box3<double> partial = boxOf({-1, -1, -1}, {2, 2, 2});
    // Clears one of the six bits, giving 0x37. All coordinates are still set, so the mask alone
    // makes the query fail.
    partial.valid = 0x3F & ~0x08;
    EXPECT_FALSE(scene.Query(boxQuery(partial), result));
    EXPECT_TRUE(result.hits.empty());
    EXPECT_TRUE(scene.Query(boxQuery(boxOf({-1, -1, -1}, {2, 2, 2})), result));
    ASSERT_EQ(result.hits.size(), 1u);
    EXPECT_EQ(result.hits[0].elements, (std::vector<uint32_t>{0, 1}));
}

// The farther square is added first, so keeping the first hit would give the wrong owner. From z =
// 0 the distances are 10 and 5, and the square at z = -5 must win.
TEST(SpatialSceneTest, NearestRayQueryKeepsTheCloserObject) {
    SpatialScene scene;
    scene.AddSpatial(square(0, -10));
    Spatial* nearer = scene.AddSpatial(square(0, -5));
    SpatialQueryResult result;
    ASSERT_TRUE(scene.Query(rayQuery({0.25, 0.25, 0}, {0, 0, -1}, true, false), result));
    ASSERT_EQ(result.hits.size(), 1u);
    EXPECT_EQ(result.hits[0].owner, nearer);
    EXPECT_FALSE(result.hits[0].cluster);
    EXPECT_EQ(result.hits[0].primitive, nearer->GetPrimitive());
    EXPECT_EQ(result.hitPoint, (Vec3<double>{0.25, 0.25, -5}));
}

// Two placeholder hits stand for earlier results. The box query appends one and makes three; the
// nearest ray query then discards them all and leaves its own single hit.
TEST(SpatialSceneTest, QueriesAppendToEarlierHitsExceptNearestRays) {
    SpatialScene scene;
    scene.AddSpatial(square(0, 0));
    SpatialQueryResult result;
    result.hits.resize(2);
    EXPECT_TRUE(scene.Query(boxQuery(boxOf({-1, -1, -1}, {2, 2, 2})), result));
    EXPECT_EQ(result.hits.size(), 3u);
    EXPECT_TRUE(scene.Query(rayQuery({0.25, 0.25, 5}, {0, 0, -1}, true, false), result));
    EXPECT_EQ(result.hits.size(), 1u);
}

// The flag is changed after the object was added and takes effect on the next query in both
// directions, so no removal or new insertion is needed.
TEST(SpatialSceneTest, UnselectableObjectsStayButAreSkipped) {
    SpatialScene scene;
    Spatial* object = scene.AddSpatial(square(0, 0));
    SpatialQueryResult result;
    object->SetSelectable(false);
    EXPECT_FALSE(scene.Query(boxQuery(boxOf({-1, -1, -1}, {2, 2, 2})), result));
    EXPECT_FALSE(scene.Query(rayQuery({0.25, 0.25, 5}, {0, 0, -1}, true, false), result));
    object->SetSelectable(true);
    EXPECT_TRUE(scene.Query(rayQuery({0.25, 0.25, 5}, {0, 0, -1}, true, false), result));
}

// Square and line overlap in space, so only the requested kind can decide which of them is
// reported.
TEST(SpatialSceneTest, KindChoosesTheTree) {
    SpatialScene scene;
    Spatial* triangles = scene.AddSpatial(square(0, 0));
    Spatial* segments = scene.AddSpatial(line(0));
    for (bool wantTriangles : {true, false}) {
        // A fresh result for each kind is needed, because box queries append and the size check
        // expects exactly one hit.
        SpatialQueryResult result;
        ASSERT_TRUE(scene.Query(boxQuery(boxOf({-1, -1, -1}, {2, 2, 2}), wantTriangles), result));
        ASSERT_EQ(result.hits.size(), 1u);
        EXPECT_EQ(result.hits[0].owner, wantTriangles ? triangles : segments);
    }
    SpatialQueryResult lines;
    // The ray runs at y = 0.55 and the line at y = 0.5, a gap of 0.05 within the tolerance of 0.1
    // set by rayQuery. With all hits requested, each element also gets an entry in hitFlags.
    ASSERT_TRUE(scene.Query(rayQuery({0.5, 0.55, 5}, {0, 0, -1}, false, true), lines));
    ASSERT_EQ(lines.hits.size(), 1u);
    EXPECT_EQ(lines.hits[0].hitFlags, (std::vector<uint8_t>{1}));
}

// Removal goes by object identity: the stranger has the same geometry as a member, yet removing it
// changes nothing, and a null pointer is ignored as well.
TEST(SpatialSceneTest, RemoveSpatialIgnoresStrangersAndRemovesMembers) {
    SpatialScene scene;
    Spatial* kept = scene.AddSpatial(square(0, 0));
    Spatial* removed = scene.AddSpatial(square(5, 0));
    auto stranger = square(0, 0);
    scene.RemoveSpatial(stranger.get());
    scene.RemoveSpatial(nullptr);
    SpatialQueryResult result;
    // The box reaches x = 10, so it covers both the square at 0 to 1 and the one at 5 to 6.
    EXPECT_TRUE(scene.Query(boxQuery(boxOf({-1, -1, -1}, {10, 2, 2})), result));
    EXPECT_EQ(result.hits.size(), 2u);

    scene.RemoveSpatial(removed);
    EXPECT_FALSE(scene.Contains(removed));
    EXPECT_TRUE(scene.Contains(kept));
    // Box queries append, so the two earlier hits must go before the new count means anything.
    result.hits.clear();
    EXPECT_TRUE(scene.Query(boxQuery(boxOf({-1, -1, -1}, {10, 2, 2})), result));
    ASSERT_EQ(result.hits.size(), 1u);
    EXPECT_EQ(result.hits[0].owner, kept);
}

// Adding a member again must return the same pointer and keep one entry, both in the object list
// and in the tree, or the query would report it twice.
TEST(SpatialSceneTest, AddingAnObjectTwiceKeepsOneEntry) {
    SpatialScene scene;
    auto owned = square(0, 0);
    Spatial* object = owned.get();
    scene.AddSpatial(std::move(owned));
    // For a moment a second unique_ptr owns an object the scene already owns. AddSpatial has to
    // release that second owner without deleting the object, otherwise it would be destroyed
    // twice.
    EXPECT_EQ(scene.AddSpatial(std::unique_ptr<Spatial>(object)), object);
    SpatialQueryResult result;
    EXPECT_TRUE(scene.Query(boxQuery(boxOf({-1, -1, -1}, {2, 2, 2})), result));
    EXPECT_EQ(result.hits.size(), 1u);
    EXPECT_EQ(scene.GetObjects().size(), 1u);
}

// One object of each kind is added, so both the triangle and the segment query would still find
// something if Clear emptied only one of the trees.
TEST(SpatialSceneTest, ClearEmptiesBothTrees) {
    SpatialScene scene;
    scene.AddSpatial(square(0, 0));
    scene.AddSpatial(line(0));
    scene.Clear();
    EXPECT_TRUE(scene.GetObjects().empty());
    SpatialQueryResult result;
    EXPECT_FALSE(scene.Query(boxQuery(boxOf({-1, -1, -1}, {2, 2, 2}), true), result));
    EXPECT_FALSE(scene.Query(boxQuery(boxOf({-1, -1, -1}, {2, 2, 2}), false), result));
}

}  // namespace
