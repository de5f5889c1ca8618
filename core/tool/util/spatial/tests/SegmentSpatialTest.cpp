/*
 * Checks segment and triangle spatial objects, the factory that picks a packed member, the stored
 * form and the ray geometry helpers. The search tests build a float primitive, call BuildTree and
 * then compare the element numbers, flags and points of a ray or box search with values worked out
 * by hand. The factory and stored form tests start from a MemberCase, let sizedPrimitive make
 * matching geometry, and identify the chosen member by the first byte it serializes. Searches
 * append to the caller's vector, so a vector used twice has to be cleared or reset in between.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/tool/util/spatial/SpatialFactory.h"
#include "core/tool/util/spatial/SpatialGeometry.h"
#include "core/tool/util/spatial/SpatialMembers.h"
#include "core/tool/util/spatial/tests/SpatialTestData.h"
#include "core/tool/util/spatial/tests/StoredBytes.h"

namespace {

using glm::Vec3;
using spatial_test::boxOf;
using spatial_test::makePrimitive;
using spatial_test::makeSegments;
using Spatial = glm::PrimitiveSpatial<double, 0>;

// Builds the tree before handing the object out, so a test can search at once. End points are
// taken in pairs, so the list needs an even length.
std::unique_ptr<glm::FloatSegmentSpatial> floatSegments(const std::vector<Vec3<float>>& endPoints) {
    auto spatial = std::make_unique<glm::FloatSegmentSpatial>(makeSegments(endPoints));
    spatial->BuildTree();
    return spatial;
}

// Bundles the outputs of one ray search. The vectors start empty for each search, so what they
// hold comes from that search alone.
struct RayResult {
    bool hit = false;
    std::vector<uint32_t> elements;
    std::vector<uint8_t> flags;
    Vec3<double> point;
};

// A null flag pointer selects the nearest mode, in which a segment search reports the one best
// element. r.flags stays empty here.
RayResult nearest(const Spatial& spatial, Vec3<double> origin, Vec3<double> direction, double tolerance) {
    RayResult r;
    r.hit = spatial.SearchByRay(origin, direction, r.elements, nullptr, r.point, tolerance);
    return r;
}

// Passing a flag vector switches the search to reporting each element within the tolerance, with
// one flag entry per element.
RayResult allHits(const Spatial& spatial, Vec3<double> origin, Vec3<double> direction, double tolerance) {
    RayResult r;
    r.hit = spatial.SearchByRay(origin, direction, r.elements, &r.flags, r.point, tolerance);
    return r;
}

// Segments are grouped into runs of sixteen, so 33 of them give runs starting at 0, 16 and 32. The
// short last run is the case that a wrong run count or run end would lose.
TEST(SegmentSpatialTest, RunsOfSixteenCoverEverySegment) {
    std::vector<Vec3<float>> endPoints;
    for (int k = 0; k < 33; ++k) {
        // Segment k spans x from 10k to 10k + 1, which leaves a gap of 9 to the next one, so a box
        // can pick out a single segment.
        endPoints.push_back({float(k * 10), 0, 0});
        endPoints.push_back({float(k * 10 + 1), 0, 0});
    }
    auto spatial = floatSegments(endPoints);
    EXPECT_EQ(spatial->GetElementCount(), 33u);
    std::vector<uint32_t> elements;
    ASSERT_TRUE(spatial->SearchByBox(boxOf({-1, -1, -1}, {1000, 1, 1}), elements));
    // The search promises no order that this test relies on, so the numbers are sorted before the
    // last one is read.
    std::sort(elements.begin(), elements.end());
    ASSERT_EQ(elements.size(), 33u);
    EXPECT_EQ(elements.back(), 32u);
    // The last run holds segment 32 alone.
    elements.clear();
    // Segment 32 spans x from 320 to 321 and segment 31 ends at 311, so a box starting at 320.5
    // cuts only the former.
    ASSERT_TRUE(spatial->SearchByBox(boxOf({320.5, -1, -1}, {400, 1, 1}), elements));
    EXPECT_EQ(elements, (std::vector<uint32_t>{32}));
}

// Covers the tolerance, a parallel ray, the end of a segment and a segment behind the origin. Both
// segments share one run, so the box of that run spans z from -20 to 0 and the exact test must
// still choose between them.
TEST(SegmentSpatialTest, RayHitsWithinTheTolerance) {
    struct Case {
        const char* name;
        Vec3<double> origin;
        Vec3<double> direction;
        double tolerance;
        bool hits;
    };
    // At x = 5 the ray passes segment 0 at a gap of 0.05, which 0.1 admits and 0.01 does not. A
    // ray parallel to the segments finds nothing even with tolerance 10. At x = 10.2 the closest
    // segment point is the end at x = 10, and the gap of 0.2 exceeds 0.1. The ray starting at z =
    // -10 moves away from segment 0, yet segment 0 is reported, because the segment test does not
    // ask on which side of the origin the closest point lies.
    const Case cases[] = {
        {"0.05 away, tolerance 0.1", {5, 0.05, 10}, {0, 0, -1}, 0.1, true},
        {"0.05 away, tolerance 0.01", {5, 0.05, 10}, {0, 0, -1}, 0.01, false},
        {"along the segment", {-5, 0, 0}, {1, 0, 0}, 10, false},
        // The run box reaches in front of the origin through the second segment.
        {"segment behind the origin", {5, 0.05, -10}, {0, 0, -1}, 0.1, true},
        {"past the end", {10.2, 0, 10}, {0, 0, -1}, 0.1, false},
    };
    // The second segment lies at y = 5, a gap of 4.95 from the downward rays at y = 0.05, so it
    // widens the run box without ever being a hit itself.
    auto spatial = floatSegments({{0, 0, 0}, {10, 0, 0}, {0, 5, -20}, {10, 5, -20}});
    for (const Case& c : cases) {
        const RayResult r = nearest(*spatial, c.origin, c.direction, c.tolerance);
        EXPECT_EQ(r.hit, c.hits) << c.name;
        if (r.hit) {
            EXPECT_EQ(r.elements, (std::vector<uint32_t>{0})) << c.name;
        }
    }
    const RayResult r = nearest(*spatial, {5, 0.05, 10}, {0, 0, -1}, 0.1);
    // The reported point lies on the segment and not on the ray: y is 0, although the ray runs at
    // y = 0.05.
    EXPECT_EQ(r.point, (Vec3<double>{5, 0, 0}));
}

// A segment whose ends nearly or exactly coincide has no usable direction, so the ray search skips
// it, while the box search needs only its end points.
TEST(SegmentSpatialTest, PointLikeSegmentsAreNeverHitButFoundByBox) {
    // Segment 0 is 0.0000005 long, and segment 1 uses vertex 2 for both ends, so its length is
    // exactly zero.
    auto primitive = makePrimitive({{0, 0, 0}, {0.0000005f, 0, 0}, {1, 1, 1}}, {0, 1, 2, 2});
    glm::FloatSegmentSpatial spatial(std::move(primitive));
    spatial.BuildTree();
    // Both rays pass straight through the points with a tolerance of 1, so the misses come from
    // the segment length and not from the distance.
    EXPECT_FALSE(nearest(spatial, {0, 0, 5}, {0, 0, -1}, 1).hit);
    EXPECT_FALSE(nearest(spatial, {1, 1, 5}, {0, 0, -1}, 1).hit);
    std::vector<uint32_t> elements;
    EXPECT_TRUE(spatial.SearchByBox(boxOf({-1, -1, -1}, {2, 2, 2}), elements));
    EXPECT_EQ(elements, (std::vector<uint32_t>{0, 1}));
}

// The nearest mode ranks segments by their gap to the ray, not by their distance from the origin.
// Segments 0 and 1 both have gap 1 and the lower number wins. Segment 2 is met at (5, 1.5, 1.5),
// closer to the origin at z = 10, but its gap of 1.5 makes it lose.
TEST(SegmentSpatialTest, NearestModeKeepsTheFirstOfEqualDistances) {
    auto spatial = floatSegments({{0, 1, 0}, {10, 1, 0}, {0, -1, 0}, {10, -1, 0}, {0, 1.5, 0}, {10, 1.5, 3}});
    const RayResult r = nearest(*spatial, {5, 0, 10}, {0, 0, -1}, 2);
    ASSERT_TRUE(r.hit);
    EXPECT_EQ(r.elements, (std::vector<uint32_t>{0}));
    // All three gaps, 1, 1 and 1.5, are within the tolerance of 2, so the mode that collects hits
    // returns all three segments, each with flag 1.
    const RayResult all = allHits(*spatial, {5, 0, 10}, {0, 0, -1}, 2);
    EXPECT_EQ(all.elements, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(all.flags, (std::vector<uint8_t>{1, 1, 1}));
}

// The box test rejects a segment only when both ends lie beyond the same face, so it may report
// one that passes near the box without touching it. Segment 0 runs along x + y = 1, while the box
// reaches only 0.4 + 0.4 = 0.8.
TEST(SegmentSpatialTest, BoxSearchKeepsSegmentsBesideTheBoxCorner) {
    // Both ends lie outside, on different faces: the segment is still reported.
    auto spatial = floatSegments({{2, -1, 0}, {-1, 2, 0}, {5, 5, 5}, {6, 6, 6}});
    // The 99 stands for an earlier result: a successful search must append behind it, and a failed
    // one must leave it alone.
    std::vector<uint32_t> elements = {99};
    EXPECT_TRUE(spatial->SearchByBox(boxOf({0, 0, -1}, {0.4, 0.4, 1}), elements));
    EXPECT_EQ(elements, (std::vector<uint32_t>{99, 0}));
    elements = {99};
    EXPECT_FALSE(spatial->SearchByBox(boxOf({100, 100, 100}, {101, 101, 101}), elements));
    EXPECT_EQ(elements, (std::vector<uint32_t>{99}));
}

// With no elements there are no runs to insert. BuildTree must accept that, and both searches must
// answer false even for a huge box or tolerance.
TEST(SegmentSpatialTest, EmptyPrimitiveFindsNothing) {
    glm::FloatSegmentSpatial spatial(std::make_unique<glm::FloatPrimitive>());
    spatial.BuildTree();
    std::vector<uint32_t> elements;
    Vec3<double> point;
    EXPECT_FALSE(spatial.SearchByBox(boxOf({-1e9, -1e9, -1e9}, {1e9, 1e9, 1e9}), elements));
    EXPECT_FALSE(spatial.SearchByRay({0, 0, 0}, {1, 0, 0}, elements, nullptr, point, 1e9));
}

// Describes one geometry and the member expected for it. The sizes are chosen around the limits of
// 16-bit numbers, which decide between the narrow and wide members.
struct MemberCase {
    const char* name;
    uint32_t vertexCount;
    // Repeated over the vertices when shorter than the vertex count; an empty list means a
    // primitive without ids.
    std::vector<uint32_t> ids;
    uint32_t elementCount;
    // Either 2 for segments or 3 for triangles. It selects the factory function and is also the
    // expected GetKind value.
    int verticesPerElement;
    // The first byte of the stored form, by which the tests tell the members apart.
    uint8_t tag;
};

// Geometry with the given vertex count, ids and elements (indices cycling over the vertices).
std::unique_ptr<glm::FloatPrimitive> sizedPrimitive(const MemberCase& c) {
    // Vertices form a grid 300 wide in x, with z cycling through 0 to 6. Vertex 65535, for
    // example, becomes (135, 218, 1). Up to 90000 vertices keep distinct x and y pairs.
    std::vector<Vec3<float>> vertices(c.vertexCount);
    for (uint32_t v = 0; v < c.vertexCount; ++v)
        vertices[v] = {float(v % 300), float(v / 300 % 300), float(v % 7)};
    std::vector<uint32_t> ids;
    // The test for an empty list sits in the loop condition, so the remainder by its size is never
    // taken with zero.
    for (uint32_t v = 0; v < c.vertexCount && !c.ids.empty(); ++v) ids.push_back(c.ids[v % c.ids.size()]);
    std::vector<uint32_t> indices(size_t(c.elementCount) * c.verticesPerElement);
    // Indices wrap around, so the element count can grow without more vertices: 65537 triangles
    // need 196611 indices but can share 3000 vertices. The vertex count must not be zero when
    // there are elements.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint32_t(i % c.vertexCount);
    return makePrimitive(vertices, indices, ids);
}

// Serializes the whole object to learn its tag. at(0) throws if nothing was written, so an empty
// stream fails the test instead of reading out of range.
uint8_t tagOf(Spatial& spatial) {
    spatial_test::StoredBytesWriter writer;
    spatial.Serialize(writer.Archive());
    return writer.Bytes().at(0);
}

// In these cases the tag is a sum: 8 for triangles, 4 for wide vertex indices or run starts, and 2
// for vertex ids beyond 16 bits. Triangles with 65536 vertices and an id of 1 << 20 therefore give
// 8 + 4 + 2 = 14.
TEST(SpatialFactoryTest, ChoosesTheSmallestMemberThatHoldsTheGeometry) {
    // Run starts are multiples of 16. With 65536 triangles the last run starts at 65520, which
    // fits 16 bits; one more triangle opens a run at 65536, which does not. The 65553 segments
    // likewise end with a run starting at 65552. A count of 65536 vertices already expects the
    // wide member, although the highest index is 65535.
    const MemberCase cases[] = {
        {"segments, small", 10, {}, 5, 2, 0},
        {"segments, ids 1 and 70000", 10, {1, 70000}, 5, 2, 2},
        {"segments, 65536 vertices", 65536, {}, 32768, 2, 4},
        {"segments, many vertices, wide ids", 70000, {70000}, 35000, 2, 6},
        {"segments, run starts beyond 16 bits", 100, {}, 65537 + 16, 2, 4},
        {"triangles, small", 9, {3, 4}, 3, 3, 8},
        {"triangles, wide ids", 9, {0x10000}, 3, 3, 10},
        {"triangles, 65536 vertices", 65536, {}, 30000, 3, 12},
        {"triangles, last run start 65520", 3000, {}, 65536, 3, 8},
        {"triangles, last run start 65536", 3000, {}, 65537, 3, 12},
        {"triangles, wide everything", 65536, {1u << 20}, 30000, 3, 14},
    };
    for (const MemberCase& c : cases) {
        auto primitive = sizedPrimitive(c);
        // The factory takes the primitive by reference, so the source stays available for its box
        // below. Its result is searched without a BuildTree call here.
        auto spatial = c.verticesPerElement == 2 ? glm::CreateSegmentSpatial(*primitive)
                                                 : glm::CreateTriangleSpatial(*primitive);
        EXPECT_EQ(tagOf(*spatial), c.tag) << c.name;
        EXPECT_EQ(spatial->GetKind(), c.verticesPerElement) << c.name;
        // The last element is found: its run start was stored whole.
        std::vector<uint32_t> elements;
        const glm::Box3<double>& box = primitive->GetBox();
        // The query is the box of the source geometry, so each element must be reported. A start
        // of 65536 cut to 16 bits would become 0 and lose the last triangle, number 65536.
        ASSERT_TRUE(spatial->SearchByBox(glm::Box3<double>(box.Min(), box.Max()), elements)) << c.name;
        EXPECT_EQ(*std::max_element(elements.begin(), elements.end()), c.elementCount - 1) << c.name;
        EXPECT_EQ(elements.size(), c.elementCount) << c.name;
    }
}

// The tag belongs to the type and not to the content, so empty primitives without a built tree are
// enough to read it.
TEST(SpatialFactoryTest, FloatMembersHaveTags7And15) {
    glm::FloatSegmentSpatial segments(std::make_unique<glm::FloatPrimitive>());
    glm::FloatTriangleSpatial triangles(std::make_unique<glm::FloatPrimitive>());
    EXPECT_EQ(tagOf(segments), 7);
    EXPECT_EQ(tagOf(triangles), 15);
}

// Writes a member, reads it back and compares the two objects. The cases cover both element kinds,
// with and without ids, and narrow and wide members.
TEST(SpatialStoredFormTest, RoundTripOfEveryMemberAnswersLikeTheOriginal) {
    const MemberCase cases[] = {
        {"tag 0", 50, {}, 40, 2, 0},
        {"tag 2", 50, {1, 70000}, 40, 2, 2},
        {"tag 12", 70000, {}, 30000, 3, 12},
        {"tag 8", 60, {5}, 40, 3, 8},
    };
    for (const MemberCase& c : cases) {
        auto primitive = sizedPrimitive(c);
        auto spatial = c.verticesPerElement == 2 ? glm::CreateSegmentSpatial(*primitive)
                                                 : glm::CreateTriangleSpatial(*primitive);
        spatial_test::StoredBytesWriter writer;
        ASSERT_TRUE(spatial->Serialize(writer.Archive()));
        spatial_test::StoredBytesReader reader(writer.Bytes());
        auto copy = glm::ReadStoredSpatial(reader.Archive());
        ASSERT_TRUE(copy) << c.name;
        // Asking for the tag serializes the copy, so this also shows that an object read from
        // bytes can be written again.
        EXPECT_EQ(tagOf(*copy), c.tag) << c.name;

        // The query covers only part of the grid, so the two trees have to select elements and
        // cannot agree merely by returning everything.
        const glm::Box3<double> query = boxOf({10, 0, 0}, {60, 2, 3});
        std::vector<uint32_t> expected;
        std::vector<uint32_t> found;
        spatial->SearchByBox(query, expected);
        copy->SearchByBox(query, found);
        // The lists are compared unsorted, so the copy must report the elements in the same order
        // as the original.
        EXPECT_EQ(found, expected) << c.name;
        // Two empty lists would also be equal, so the comparison counts only if something was
        // found.
        EXPECT_FALSE(found.empty()) << c.name;
        EXPECT_EQ(copy->GetPrimitive()->GetVertex(7), spatial->GetPrimitive()->GetVertex(7)) << c.name;
        EXPECT_EQ(copy->GetPrimitive()->HasVertexIds(), !c.ids.empty()) << c.name;
    }
}

// A reader must return null for a tag it does not know and for a stream that ends early, instead
// of a partly filled object.
TEST(SpatialStoredFormTest, RefusesUnknownTagsAndCutStreams) {
    // The temporary primitive is destroyed at the end of this statement, so the spatial object has
    // to keep its own data for the later Serialize call.
    auto spatial = glm::CreateSegmentSpatial(*sizedPrimitive({"", 50, {}, 40, 2, 0}));
    spatial_test::StoredBytesWriter writer;
    spatial->Serialize(writer.Archive());
    std::vector<uint8_t> bytes = writer.Bytes();

    std::vector<uint8_t> unknown = bytes;
    unknown[0] = 1;
    spatial_test::StoredBytesReader unknownReader(unknown);
    EXPECT_FALSE(glm::ReadStoredSpatial(unknownReader.Archive()));

    // The cuts run from an empty stream to one that lacks a single byte, so a missing tail must be
    // noticed even at the very end.
    for (size_t length : {size_t(0), size_t(1), size_t(9), bytes.size() / 2, bytes.size() - 1}) {
        spatial_test::StoredBytesReader reader(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
        EXPECT_FALSE(glm::ReadStoredSpatial(reader.Archive())) << length;
    }
    // The undamaged bytes are accepted, which ties the refusals above to the changed tag and the
    // cuts.
    spatial_test::StoredBytesReader whole(bytes);
    EXPECT_TRUE(glm::ReadStoredSpatial(whole.Archive()));
}

// The arguments are ray origin, ray direction, segment start, segment end and then the two
// outputs. For the ray at x = 3 the unlimited segment point would be (3, 1, 0), which is pulled
// back to the end (1, 1, 0).
TEST(SpatialGeometryTest, ClosestPointsBetweenRayAndSegment) {
    Vec3<double> onRay;
    Vec3<double> onSegment;
    ASSERT_TRUE(
        glm::ClosestPointsRaySegment<double>({0, 0, 5}, {0, 0, -1}, {-1, 1, 0}, {1, 1, 0}, onRay, onSegment));
    EXPECT_EQ(onRay, (Vec3<double>{0, 0, 0}));
    EXPECT_EQ(onSegment, (Vec3<double>{0, 1, 0}));
    // Beyond the end the segment point stops at the end; the ray point stays on the line.
    ASSERT_TRUE(
        glm::ClosestPointsRaySegment<double>({3, 0, 5}, {0, 0, -1}, {-1, 1, 0}, {1, 1, 0}, onRay, onSegment));
    EXPECT_EQ(onSegment, (Vec3<double>{1, 1, 0}));
    EXPECT_EQ(onRay, (Vec3<double>{3, 0, 0}));
    // A ray parallel to the segment has no single closest pair, so the function returns false.
    EXPECT_FALSE(
        glm::ClosestPointsRaySegment<double>({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 1, 0}, onRay, onSegment));
}

// The arguments are a plane point, the plane normal, the ray origin and the ray direction. Neither
// vector needs unit length: normal (0, 0, 2) and direction (0, 0, -3) give the exact point (1, 2,
// 0).
TEST(SpatialGeometryTest, RayMeetsPlaneOnlyInFront) {
    Vec3<double> point;
    ASSERT_TRUE(glm::IntersectRayPlane<double>({0, 0, 0}, {0, 0, 2}, {1, 2, 5}, {0, 0, -3}, point));
    EXPECT_EQ(point, (Vec3<double>{1, 2, 0}));
    // Turning the normal around changes nothing, so a plane is met from both sides.
    EXPECT_TRUE(glm::IntersectRayPlane<double>({0, 0, 0}, {0, 0, -1}, {1, 2, 5}, {0, 0, -3}, point));
    EXPECT_FALSE(glm::IntersectRayPlane<double>({0, 0, 0}, {0, 0, 1}, {1, 2, 5}, {0, 0, 1}, point));
    EXPECT_FALSE(glm::IntersectRayPlane<double>({0, 0, 0}, {0, 0, 1}, {1, 2, 5}, {1, 0, 0}, point));
    // The last three refusals are a ray leading away, a ray parallel to the plane, and this one,
    // whose origin lies on the plane itself.
    EXPECT_FALSE(glm::IntersectRayPlane<double>({0, 0, 0}, {0, 0, 1}, {1, 2, 0}, {0, 0, -1}, point));
}

// The test treats the ray as a full line: the origin at z = -1 looks away from the triangle and
// still counts as crossing. Callers that want only hits in front must add the plane test.
TEST(SpatialGeometryTest, LineCrossesTriangleIncludingEdgesAndCorners) {
    const Vec3<double> a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    struct Case {
        Vec3<double> origin;
        bool crosses;
    };
    // The point (0.5, 0.5) lies on the slanted edge x + y = 1 and (0, 0) on a corner, and both
    // count as inside. The point (0.6, 0.6) sums to 1.2 and is outside.
    const Case cases[] = {{{0.2, 0.2, 1}, true},  {{0.5, 0.5, 1}, true},   {{0, 0, 1}, true},
                          {{0.6, 0.6, 1}, false}, {{-0.1, 0.5, 1}, false}, {{0.2, 0.2, -1}, true}};
    for (const Case& k : cases) {
        EXPECT_EQ(glm::LineCrossesTriangle<double>(k.origin, {0, 0, -1}, a, b, c), k.crosses);
        // Swapping b and c reverses the winding, which must not change the answer.
        EXPECT_EQ(glm::LineCrossesTriangle<double>(k.origin, {0, 0, -1}, a, c, b), k.crosses);
    }
    EXPECT_FALSE(glm::LineCrossesTriangle<double>({0.2, 0.2, 1}, {1, 0, 0}, a, b, c));
}

}  // namespace
