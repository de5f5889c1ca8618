/*
 * Checks triangle searches against brute force and against small cases worked out by hand, and
 * checks the stored form of the triangle runs. The brute force functions read the triangles back
 * from the spatial object itself, so both sides work on the same stored coordinates. The run tests
 * repeat their queries after a round trip through bytes, and feed the reader an older layout and
 * damaged orders. Element lists are sorted before they are compared with the ascending brute force
 * results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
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
using Spatial = glm::PrimitiveSpatial<double, 0>;

// The answer of the brute force ray test; triangle and distance mean something only when hit is
// true.
struct Nearest {
    bool hit = false;
    uint32_t triangle = 0;
    double distance = -1;
};

struct Corners {
    Vec3<double> a, b, c;
};

// The stored triangles, read once.
std::vector<Corners> cornersOf(const glm::Primitive<double, 0>& p) {
    // Three indices make a triangle, and its position in this list is the element number that a
    // search reports.
    std::vector<Corners> triangles(p.GetIndexCount() / 3);
    for (uint32_t t = 0; t < triangles.size(); ++t) {
        triangles[t] = {p.GetVertex(p.GetIndex(3 * t)), p.GetVertex(p.GetIndex(3 * t + 1)),
                        p.GetVertex(p.GetIndex(3 * t + 2))};
    }
    return triangles;
}

// The nearest triangle by testing every one, with the same exact tests.
Nearest bruteForceRay(const std::vector<Corners>& triangles, const Vec3<double>& o, const Vec3<double>& d) {
    Nearest best;
    for (uint32_t t = 0; t < triangles.size(); ++t) {
        const Corners& k = triangles[t];
        // The cross product of two edges is perpendicular to the triangle; dividing by its length
        // gives the unit normal for the plane test.
        const Vec3<double> n = (k.b - k.a).Cross(k.c - k.a);
        const Vec3<double> unit = n / n.Length();
        Vec3<double> point;
        if (std::fabs(unit.x) < 1e-6 && std::fabs(unit.y) < 1e-6 && std::fabs(unit.z) < 1e-6) continue;
        // The first test accepts a crossing on either side of the origin, and the second admits
        // only planes in front of it. Together they leave the hits of a ray, with `point` set to
        // the place of the hit.
        if (!glm::LineCrossesTriangle(o, d, k.a, k.b, k.c) || !glm::IntersectRayPlane(k.a, unit, o, d, point))
            continue;
        const double distance = (point - o).Length();
        // The strict comparison keeps the earlier triangle when distances are equal, matching the
        // rule that the lower number wins.
        if (!best.hit || distance < best.distance) best = {true, t, distance};
    }
    return best;
}

// Tests each triangle against the three axes. It is rejected only when all three corners lie
// beyond the same face, so a triangle passing close to a box corner may be listed without touching
// the box.
std::vector<uint32_t> bruteForceBox(const std::vector<Corners>& triangles, const glm::Box3<double>& box) {
    std::vector<uint32_t> found;
    for (uint32_t t = 0; t < triangles.size(); ++t) {
        const Corners& k = triangles[t];
        bool outside = false;
        for (int axis = 0; axis < 3 && !outside; ++axis) {
            const double c[3] = {axis == 0   ? k.a.x
                                 : axis == 1 ? k.a.y
                                             : k.a.z,
                                 axis == 0   ? k.b.x
                                 : axis == 1 ? k.b.y
                                             : k.b.z,
                                 axis == 0   ? k.c.x
                                 : axis == 1 ? k.c.y
                                             : k.c.z};
            // A corner counts as beyond a face from a gap of 1e-9 on. With a box maximum of 1 and
            // corners at x = 1, 2 and 3, the first gap is 0 and the triangle is kept.
            outside = (c[0] - box.max[axis] >= 1e-9 && c[1] - box.max[axis] >= 1e-9 &&
                       c[2] - box.max[axis] >= 1e-9) ||
                      (box.min[axis] - c[0] >= 1e-9 && box.min[axis] - c[1] >= 1e-9 &&
                       box.min[axis] - c[2] >= 1e-9);
        }
        if (!outside) found.push_back(t);
    }
    return found;
}

// Settings of one random scene. `packed` chooses between the member picked by the factory and the
// plain float member.
struct SoupCase {
    const char* name;
    float extent;
    float size;
    bool packed;
};

class RandomTrianglesTest : public ::testing::TestWithParam<SoupCase> {};

// Runs 30 ray and 30 box queries over 100000 triangles and compares each answer with testing every
// triangle. The seeds are fixed, so a failing query number can be repeated.
TEST_P(RandomTrianglesTest, RayAndBoxQueriesMatchBruteForce) {
    const SoupCase c = GetParam();
    constexpr uint32_t kTriangles = 100000;
    auto primitive = spatial_test::randomTriangles(kTriangles, c.extent, c.size, 20240601);
    std::unique_ptr<Spatial> spatial;
    if (c.packed) {
        // The factory copies from the primitive and its result is ready to search, whereas the
        // float member takes the primitive over and needs its tree built explicitly.
        spatial = glm::CreateTriangleSpatial(*primitive);
    } else {
        auto floatSpatial = std::make_unique<glm::FloatTriangleSpatial>(std::move(primitive));
        floatSpatial->BuildTree();
        spatial = std::move(floatSpatial);
    }
    // Read from the finished object: the source may have been moved away, and a packed member may
    // hold other coordinates than the source.
    const std::vector<Corners> stored = cornersOf(*spatial->GetPrimitive());

    std::mt19937 random(99);
    // Points may fall a tenth of the extent outside the cube, for example from -100 to 1100 for an
    // extent of 1000, so rays also start outside the geometry.
    std::uniform_real_distribution<double> place(-0.1 * c.extent, 1.1 * c.extent);
    std::uniform_real_distribution<double> span(0, 0.1 * c.extent);
    int rayHits = 0;
    for (int q = 0; q < 30; ++q) {
        const Vec3<double> origin{place(random), place(random), place(random)};
        const Vec3<double> target{place(random), place(random), place(random)};
        // Scaled to unit length from the line between two random points, so rays run in varied
        // directions through the scene.
        const Vec3<double> direction = (target - origin) / (target - origin).Length();
        std::vector<uint32_t> elements;
        Vec3<double> point;
        // No flag vector and zero tolerance: the nearest crossed triangle is wanted, without edge
        // hits.
        const bool hit = spatial->SearchByRay(origin, direction, elements, nullptr, point, 0.0);
        const Nearest expected = bruteForceRay(stored, origin, direction);
        ASSERT_EQ(hit, expected.hit) << q;
        if (!hit) continue;
        ++rayHits;
        ASSERT_EQ(elements, (std::vector<uint32_t>{expected.triangle})) << q;
        EXPECT_NEAR((point - origin).Length(), expected.distance, 1e-9) << q;
    }
    // Guards against a scene so sparse that both sides agree merely by missing; the box total
    // below serves the same purpose.
    EXPECT_GT(rayHits, 5);

    size_t boxHits = 0;
    for (int q = 0; q < 30; ++q) {
        const Vec3<double> lo{place(random), place(random), place(random)};
        const Vec3<double> hi = lo + Vec3<double>{span(random), span(random), span(random)};
        std::vector<uint32_t> elements;
        spatial->SearchByBox(boxOf(lo, hi), elements);
        std::sort(elements.begin(), elements.end());
        ASSERT_EQ(elements, bruteForceBox(stored, boxOf(lo, hi))) << q;
        boxHits += elements.size();
    }
    EXPECT_GT(boxHits, 100u);
}

// The case names become part of the test names, where the test library accepts only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(FloatAndPacked, RandomTrianglesTest,
                         ::testing::Values(SoupCase{"float", 1000, 3, false},
                                           SoupCase{"packed", 300, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

std::unique_ptr<glm::FloatTriangleSpatial> floatTriangles(std::unique_ptr<glm::FloatPrimitive> primitive) {
    auto spatial = std::make_unique<glm::FloatTriangleSpatial>(std::move(primitive));
    spatial->BuildTree();
    return spatial;
}

// Returns the numbers in ascending order, so the result can be compared directly with
// bruteForceBox.
std::vector<uint32_t> boxSearch(const Spatial& spatial, const glm::Box3<double>& box) {
    std::vector<uint32_t> elements;
    spatial.SearchByBox(box, elements);
    std::sort(elements.begin(), elements.end());
    return elements;
}

// The same box queries answered by the spatial object and by testing every triangle.
void expectBoxQueriesMatchBruteForce(const Spatial& spatial, const char* name) {
    const std::vector<Corners> stored = cornersOf(*spatial.GetPrimitive());
    std::mt19937 random(5);
    // The range goes 10 beyond a cube of extent 100 on each side, so some boxes lie partly or
    // wholly outside the triangles.
    std::uniform_real_distribution<double> place(-10, 110);
    std::uniform_real_distribution<double> span(0, 30);
    for (int q = 0; q < 40; ++q) {
        const Vec3<double> lo{place(random), place(random), place(random)};
        const glm::Box3<double> box = boxOf(lo, lo + Vec3<double>{span(random), span(random), span(random)});
        // A failure here leaves only this helper; the calling test goes on with its next step.
        ASSERT_EQ(boxSearch(spatial, box), bruteForceBox(stored, box)) << name << " " << q;
    }
}

std::vector<uint8_t> storedBytes(Spatial& spatial) {
    spatial_test::StoredBytesWriter writer;
    EXPECT_TRUE(spatial.Serialize(writer.Archive()));
    return writer.Bytes();
}

// The reader and its bytes end with this function, so the returned object must hold everything it
// needs itself.
std::unique_ptr<Spatial> readBack(const std::vector<uint8_t>& bytes) {
    spatial_test::StoredBytesReader reader(bytes);
    return glm::ReadStoredSpatial(reader.Archive());
}

// Scattered triangles take spatially sorted runs; every count of a run boundary
// answers like testing every triangle, before and after a round trip.
TEST(TriangleRunsTest, ScatteredTrianglesOfEveryRunCountAreFound) {
    // The counts surround the run size of 16: 15 and 16 triangles fill one run, 17 need two, 33
    // need three and 3000 need 188. Zero checks an empty tree. The count also serves as the seed.
    for (uint32_t count : {0u, 1u, 15u, 16u, 17u, 33u, 3000u}) {
        auto spatial = std::make_unique<glm::FloatTriangleSpatial>(spatial_test::randomTriangles(count, 100, 2, count));
        spatial->BuildTree();
        std::vector<uint32_t> all(count);
        std::iota(all.begin(), all.end(), 0u);
        // Corners stay between -2 and 102, so this box holds every triangle and the answer must be
        // each number from 0 to count - 1 exactly once.
        EXPECT_EQ(boxSearch(*spatial, boxOf({-10, -10, -10}, {110, 110, 110})), all) << count;
        expectBoxQueriesMatchBruteForce(*spatial, "built");
        const std::unique_ptr<Spatial> copy = readBack(storedBytes(*spatial));
        ASSERT_TRUE(copy) << count;
        expectBoxQueriesMatchBruteForce(*copy, "read back");
    }
}

// The stored form as written before runs were sorted: tree version 1, runs of
// consecutive triangles, no order after the tree.
std::vector<uint8_t> unsortedStoredForm(const glm::FloatPrimitive& primitive, uint32_t treeVersion) {
    // Rebuilds the older layout by hand: the tree holds one box per sixteen consecutive triangles,
    // keyed by the number of the first.
    glm::SpatialTree<unsigned int, float, 0> tree;
    const uint32_t count = primitive.GetIndexCount() / 3;
    for (uint32_t start = 0; start < count; start += 16) {
        glm::Box3<float> box;
        // Walks over indices, three per triangle. The minimum stops the last run at the end: for
        // 500 triangles it starts at 496 and holds only four.
        for (uint32_t i = 3 * start; i < 3 * std::min(start + 16, count); ++i) {
            const Vec3<double> p = primitive.GetVertex(primitive.GetIndex(i));
            box.Include(float(p.x), float(p.y), float(p.z));
        }
        tree.Insert(box, start);
    }
    spatial_test::StoredBytesWriter writer;
    // The reader takes the fields in exactly this sequence: tag, two numbers, primitive, tree
    // version and tree.
    writer.Out().Byte(glm::FloatTriangleSpatial::kTag);
    writer.Out().UInt32(1);
    writer.Out().UInt32(1);
    primitive.WritePrimitive(writer.Out());
    writer.Out().UInt32(treeVersion);
    tree.WriteTree(writer.Out(), treeVersion);
    return writer.Bytes();
}

// Data in the older layout must still load and answer correctly, while a tree version the reader
// does not know must give null.
TEST(TriangleRunsTest, ReadsTheFormerStoredFormAndRefusesUnknownTreeVersions) {
    const auto primitive = spatial_test::randomTriangles(500, 100, 2, 7);
    const std::unique_ptr<Spatial> former = readBack(unsortedStoredForm(*primitive, 1));
    ASSERT_TRUE(former);
    expectBoxQueriesMatchBruteForce(*former, "former");
    EXPECT_FALSE(readBack(unsortedStoredForm(*primitive, 3)));
}

// The stored order must be a permutation of the triangle numbers. A repeated number would hide
// another triangle, and one out of range would lead past the end of the indices.
TEST(TriangleRunsTest, RefusesAStoredOrderThatDoesNotListEachTriangleOnce) {
    constexpr uint32_t kCount = 300;
    glm::FloatTriangleSpatial spatial(spatial_test::randomTriangles(kCount, 100, 2, 11));
    spatial.BuildTree();
    const std::vector<uint8_t> bytes = storedBytes(spatial);
    // The order is the last thing written, four bytes per triangle, so it fills the final 1200
    // bytes with its count just before it.
    const size_t orderAt = bytes.size() - 4 * kCount;
    // Reads the two low bytes of that count, lowest byte first: 300 is 0x012C, stored as 0x2C and
    // 0x01.
    ASSERT_EQ(bytes[orderAt - 4] | bytes[orderAt - 3] << 8, int(kCount));  // sorted: the order is stored
    ASSERT_TRUE(readBack(bytes));

    std::vector<uint8_t> repeated = bytes;
    // Overwrites the last entry with the first, so one triangle is listed twice and another not at
    // all.
    std::copy(bytes.begin() + std::ptrdiff_t(orderAt), bytes.begin() + std::ptrdiff_t(orderAt) + 4, repeated.end() - 4);
    std::vector<uint8_t> beyond = bytes;
    // Sets the last entry to 300, one more than the highest triangle number 299.
    beyond[bytes.size() - 4] = uint8_t(kCount & 0xFF);
    beyond[bytes.size() - 3] = uint8_t(kCount >> 8);
    beyond[bytes.size() - 2] = beyond[bytes.size() - 1] = 0;
    // Drops the last entry and lowers the count to match. The count 299 is 0x012B, so changing the
    // low byte is enough. The stream is consistent in itself, but its order is too short for the
    // primitive.
    std::vector<uint8_t> shorter(bytes.begin(), bytes.end() - 4);
    shorter[orderAt - 4] = uint8_t(kCount - 1);
    for (const auto& forged : {repeated, beyond, shorter}) EXPECT_FALSE(readBack(forged));
}

// The ray at (0.5, 0.5) meets the shared edge x + y = 1, so both triangles are hit at distance 3
// and only the number can decide.
TEST(TriangleSpatialTest, EqualDistancesKeepTheLowerTriangleNumber) {
    // Two triangles in the plane z = 0 sharing the edge the ray passes through.
    auto spatial =
        floatTriangles(makePrimitive({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 1, 3, 2}));
    std::vector<uint32_t> elements;
    Vec3<double> point;
    ASSERT_TRUE(spatial->SearchByRay({0.5, 0.5, 3}, {0, 0, -1}, elements, nullptr, point, 0.1));
    EXPECT_EQ(elements, (std::vector<uint32_t>{0}));
    EXPECT_EQ(point, (Vec3<double>{0.5, 0.5, 0}));
}

// From z = -1 looking down, both triangles lie behind the origin. In the second search the ray
// meets (1, 1, 5), a point of the triangle whose corners are collinear; having no area, it is not
// hit, and (1, 1) lies outside triangle 0.
TEST(TriangleSpatialTest, TriangleBehindTheOriginOrFlatIsNotHit) {
    auto spatial = floatTriangles(makePrimitive(
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 5}, {1, 1, 5}, {2, 2, 5}}, {0, 1, 2, 3, 4, 5}));
    std::vector<uint32_t> elements;
    Vec3<double> point;
    EXPECT_FALSE(spatial->SearchByRay({0.2, 0.2, -1}, {0, 0, -1}, elements, nullptr, point, 0.1));
    EXPECT_FALSE(spatial->SearchByRay({1, 1, 10}, {0, 0, -1}, elements, nullptr, point, 0.1));
}

// With a flag vector the search looks for edges near the ray. Edge k runs from corner k to the
// next one and takes part only if the flag of index k is set; the reported byte has bit k set for
// each edge found.
TEST(TriangleSpatialTest, EdgeModeReportsOnlyFlaggedEdgesWithinTheTolerance) {
    const std::vector<Vec3<float>> corners = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    struct Case {
        const char* name;
        std::vector<uint8_t> flags;
        Vec3<double> origin;
        std::vector<uint8_t> expected;  // empty: no element
    };
    // At (0.05, 0.05) the ray is 0.05 from edges 0 and 2, giving 1 + 4 = 5, while edge 1 on x + y
    // = 10 is far away. With only edge 2 flagged the result is 4. At (5, 0.5) the ray crosses the
    // inside of the triangle, but its nearest edge is 0.5 away, so nothing is reported.
    const Case cases[] = {
        {"near edge 0 only", {1, 1, 1}, {5, 0.05, 5}, {1}},
        {"edge 0 not flagged", {0, 1, 1}, {5, 0.05, 5}, {}},
        {"near corner 0, edges 0 and 2", {1, 1, 1}, {0.05, 0.05, 5}, {5}},
        {"corner 0, only edge 2 flagged", {0, 0, 1}, {0.05, 0.05, 5}, {4}},
        {"flags on two corners, ray near all edges", {1, 1, 0}, {0.03, 0.03, 5}, {1}},
        {"beyond the tolerance", {1, 1, 1}, {5, 0.5, 5}, {}},
    };
    for (const Case& c : cases) {
        auto spatial = floatTriangles(makePrimitive(corners, {0, 1, 2}, {}, c.flags));
        std::vector<uint32_t> elements;
        std::vector<uint8_t> flags;
        Vec3<double> point;
        const bool hit = spatial->SearchByRay(c.origin, {0, 0, -1}, elements, &flags, point, 0.1);
        EXPECT_EQ(hit, !c.expected.empty()) << c.name;
        EXPECT_EQ(flags, c.expected) << c.name;
        EXPECT_EQ(elements.size(), c.expected.size()) << c.name;
    }
}

// The ray passes exactly through edge 0 with a tolerance of 100. The search still fails, because a
// primitive without index flags has no edge marked for this mode.
TEST(TriangleSpatialTest, EdgeModeNeedsIndexFlags) {
    auto spatial = floatTriangles(makePrimitive({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {0, 1, 2}));
    std::vector<uint32_t> elements;
    std::vector<uint8_t> flags;
    Vec3<double> point;
    EXPECT_FALSE(spatial->SearchByRay({5, 0, 5}, {0, 0, -1}, elements, &flags, point, 100));
    EXPECT_TRUE(elements.empty());
}

// The first box starts at x = 1, exactly where vertex 1 lies, and a gap of zero counts as
// touching. Starting at 1.001 leaves a gap of 0.001, which is more than the margin forgives.
TEST(TriangleSpatialTest, BoxTouchingAVertexWithinTheMarginFindsTheTriangle) {
    auto spatial = floatTriangles(makePrimitive({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}));
    std::vector<uint32_t> elements;
    EXPECT_TRUE(spatial->SearchByBox(boxOf({1, -1, -1}, {2, 1, 1}), elements));
    elements.clear();
    EXPECT_FALSE(spatial->SearchByBox(boxOf({1.001, -1, -1}, {2, 1, 1}), elements));
}

}  // namespace
