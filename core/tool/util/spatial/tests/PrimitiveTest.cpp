/*
 * Checks the primitive, a set of vertices with optional ids, indices and index flags, through its
 * bounding box, welding, packing into small integers and stored form. Tables of cases drive the
 * welding, packing and refusal tests, with the case name printed on failure. Most primitives come
 * from makePrimitive, which takes vertices, indices, ids and flags in that order. The stored form
 * is checked in both directions: what is written must read back equal, and a body whose counts or
 * indices do not fit must be refused and leave the target empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/tool/util/spatial/SpatialMembers.h"
#include "core/tool/util/spatial/tests/SpatialTestData.h"
#include "core/tool/util/spatial/tests/StoredBytes.h"

namespace {

using glm::FloatPrimitive;
using glm::Vec3;
using spatial_test::makePrimitive;

// Goes through GetIndex, so it reads plain and packed primitives alike.
std::vector<uint32_t> indicesOf(const glm::Primitive<double, 0>& primitive) {
    std::vector<uint32_t> indices;
    for (uint32_t i = 0; i < primitive.GetIndexCount(); ++i) indices.push_back(primitive.GetIndex(i));
    return indices;
}

// A box without points has valid 0, and its corners mean nothing then. Two points already fill all
// six bits, with each axis taking its minimum and maximum separately: -1 and 1 come from x, 2 and
// 5 from y.
TEST(PrimitiveTest, UpdateBoxWithoutVerticesLeavesTheBoxEmpty) {
    FloatPrimitive primitive;
    primitive.UpdateBox();
    EXPECT_EQ(primitive.GetBox().valid, 0);
    auto some = makePrimitive({{1, 2, 3}, {-1, 5, 0}}, {0, 1});
    EXPECT_EQ(some->GetBox().valid, 0x3F);
    EXPECT_EQ(some->GetBox().Min(), (Vec3<double>{-1, 2, 0}));
    EXPECT_EQ(some->GetBox().Max(), (Vec3<double>{1, 5, 3}));
}

// Even setting the identity, which the primitive already reports, is refused.
TEST(PrimitiveTest, BaseMatrixIsIdentityAndCannotBeSet) {
    FloatPrimitive primitive;
    EXPECT_EQ(primitive.GetMatrix(), glm::IdentityMatrix<double>());
    EXPECT_FALSE(primitive.SetMatrix(glm::IdentityMatrix<double>()));
}

// One welding case: points without indices, optional ids, the vertex count expected afterwards,
// and one expected index per input point, naming the vertex that now stands for it.
struct WeldCase {
    const char* name;
    std::vector<Vec3<float>> endPoints;
    std::vector<uint32_t> ids;
    uint32_t distinct;
    std::vector<uint32_t> indices;
};

TEST(PrimitiveTest, WeldMergesVerticesWithinTolerance) {
    // Not-a-number compares unequal even to itself, so two such points must remain two vertices.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A point is compared with the vertices kept so far, not with points already merged. In "first
    // seen survives", 0.8e-6 joins the vertex at 0, but 1.6e-6 is too far from 0 and becomes a new
    // vertex, although it lies only 0.8e-6 from the merged point. The far case guards the grid
    // arithmetic: 3e20 in steps of a millionth is 3e26, more than a 64-bit integer holds.
    const WeldCase cases[] = {
        {"nearly equal middle", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0.0000005f}, {2, 0, 0}}, {}, 3, {0, 1, 1, 2}},
        {"ids keep them apart",
         {{0, 0, 0}, {1, 0, 0}, {1, 0, 0.0000005f}, {2, 0, 0}},
         {7, 7, 8, 8},
         4,
         {0, 1, 2, 3}},
        {"equal ids weld", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {7, 8, 8, 9}, 3, {0, 1, 1, 2}},
        // 0.4e-6 and 0.6e-6 lie in different cells of the weld grid but within tolerance.
        {"across a grid line", {{0.0000004f, 0, 0}, {0.0000006f, 0, 0}}, {}, 1, {0, 0}},
        {"just beyond tolerance", {{0, 0, 0}, {0.0000025f, 0, 0}}, {}, 2, {0, 1}},
        {"first seen survives", {{0, 0, 0}, {0.0000008f, 0, 0}, {0.0000016f, 0, 0}}, {}, 2, {0, 0, 1}},
        {"not-a-number never welds", {{nan, 0, 0}, {nan, 0, 0}}, {}, 2, {0, 1}},
        {"far coordinates", {{3e20f, 1, 1}, {3e20f, 1, 1}, {-3e20f, 1, 1}}, {}, 2, {0, 0, 1}},
    };
    for (const WeldCase& c : cases) {
        // No indices are passed; welding has to create them.
        auto primitive = makePrimitive(c.endPoints, {}, c.ids);
        primitive->WeldVertices();
        EXPECT_EQ(primitive->GetVertexCount(), c.distinct) << c.name;
        EXPECT_EQ(indicesOf(*primitive), c.indices) << c.name;
        // Welding neither invents ids nor drops them.
        EXPECT_EQ(primitive->HasVertexIds(), !c.ids.empty()) << c.name;
    }
}

// Points 0 and 3 merge although others lie between them, so welding is not limited to neighbours.
// Vertex 1 keeps z = 0 exactly, with no averaging with 0.9e-6.
TEST(PrimitiveTest, WeldKeepsTheFirstPositionAndItsId) {
    auto primitive = makePrimitive({{5, 5, 5}, {1, 0, 0}, {1, 0, 0.0000009f}, {5, 5, 5}}, {}, {3, 4, 4, 3});
    primitive->WeldVertices();
    ASSERT_EQ(primitive->GetVertexCount(), 2u);
    EXPECT_EQ(primitive->GetVertex(1), (Vec3<double>{1, 0, 0}));
    EXPECT_EQ(primitive->GetVertexId(0), 3u);
    EXPECT_EQ(primitive->GetVertexId(1), 4u);
    EXPECT_EQ(indicesOf(*primitive), (std::vector<uint32_t>{0, 1, 1, 0}));
}

using Pack16 = glm::PackedPrimitive<unsigned short, unsigned short>;

// One packing case: the scale expected per axis, and the vertex to decode (probe) with the
// position it should give.
struct PackCase {
    const char* name;
    std::vector<Vec3<float>> vertices;
    Vec3<double> scale;
    uint32_t probe;
    Vec3<double> decoded;
};

// Each axis is cut into 32767 steps between its minimum and maximum, and a vertex decodes as
// minimum plus step times scale. At scale 1, 100.9 is cut down to step 100. A flat axis has scale
// 0, so packing must not divide by it, and decoding gives the minimum, 5.
TEST(PrimitiveTest, PackQuantizesOverTheBox) {
    const PackCase cases[] = {
        {"flat z", {{0, 0, 5}, {10, 20, 5}, {3, 4, 5}}, {10 / 32767.0, 20 / 32767.0, 0}, 1, {10, 20, 5}},
        {"unit steps truncate",
         {{0, 0, 0}, {32767, 1, 1}, {100.9f, 0, 0}},
         {1, 1 / 32767.0, 1 / 32767.0},
         2,
         {100, 0, 0}},
        {"negative minimum",
         {{-10, -10, -10}, {32757, 0, 0}, {-10, -10, -10}},
         {1, 10 / 32767.0, 10 / 32767.0},
         2,
         {-10, -10, -10}},
    };
    for (const PackCase& c : cases) {
        std::vector<uint32_t> indices;
        // Each vertex is used once in order, so the packed indices can be compared with this same
        // list.
        for (uint32_t v = 0; v < c.vertices.size(); ++v) indices.push_back(v);
        auto source = makePrimitive(c.vertices, indices);
        Pack16 pack;
        pack.PackFrom(*source);
        EXPECT_DOUBLE_EQ(pack.GetScale()[0], c.scale.x) << c.name;
        EXPECT_DOUBLE_EQ(pack.GetScale()[1], c.scale.y) << c.name;
        EXPECT_DOUBLE_EQ(pack.GetScale()[2], c.scale.z) << c.name;
        const Vec3<double> decoded = pack.GetVertex(c.probe);
        EXPECT_NEAR(decoded.x, c.decoded.x, 1e-9) << c.name;
        EXPECT_NEAR(decoded.y, c.decoded.y, 1e-9) << c.name;
        EXPECT_NEAR(decoded.z, c.decoded.z, 1e-9) << c.name;
        EXPECT_EQ(indicesOf(pack), indices) << c.name;
    }
}

// Along x one step is 327 / 32767, about 0.01. The value 100.123 falls between steps 10032 and
// 10033 and is cut to the lower one, about 100.115; hence the error stays within one step and does
// not go upwards.
TEST(PrimitiveTest, PackCarriesIdsAndFlagsWithinOneStep) {
    auto source =
        makePrimitive({{0, 0, 0}, {327, 2, 1}, {100.123f, 1, 0.5f}}, {2, 1, 0}, {70000, 1, 2}, {1, 0, 4});
    glm::PackedPrimitive<unsigned int, unsigned short> pack;
    pack.PackFrom(*source);
    EXPECT_EQ(pack.GetVertexId(0), 70000u);
    EXPECT_EQ(pack.GetIndexFlag(2), 4);
    const Vec3<double> corner = pack.GetVertex(1);
    EXPECT_NEAR(corner.x, 327, 327 / 32767.0);
    EXPECT_NEAR(corner.y, 2, 2 / 32767.0);
    const Vec3<double> inside = pack.GetVertex(2);
    EXPECT_NEAR(inside.x, 100.123, 327 / 32767.0);
    EXPECT_LE(inside.x, 100.123);

    Pack16 narrowIds;
    narrowIds.PackFrom(*source);
    // With a 16-bit first template argument only the low 16 bits of an id remain: 70000 - 65536 =
    // 4464.
    EXPECT_EQ(narrowIds.GetVertexId(0), uint32_t(70000 & 0xFFFF));
}

// The exact size, 136 bytes, pins the layout, so an added or widened field shows up here. All four
// low flag bits are set because all four arrays are present.
TEST(PrimitiveStoredFormTest, RoundTripKeepsEveryArray) {
    auto source =
        makePrimitive({{0, 0, 0}, {1, 2, 3}, {-4, 5, 6}}, {0, 1, 2, 2, 1, 0}, {9, 8, 7}, {1, 2, 3, 4, 5, 6});
    spatial_test::StoredBytesWriter writer;
    source->WritePrimitive(writer.Out());
    // flags, vertex count, 3 x (3 floats + id), index count, 6 x (index + flag), box, valid
    EXPECT_EQ(writer.Bytes().size(), 1u + 4u + 3u * 16u + 4u + 6u * 5u + 48u + 1u);
    EXPECT_EQ(writer.Bytes()[0], 0x0F);

    spatial_test::StoredBytesReader reader(writer.Bytes());
    FloatPrimitive copy;
    ASSERT_TRUE(copy.ReadPrimitive(reader.In()));
    ASSERT_EQ(copy.GetVertexCount(), 3u);
    for (uint32_t v = 0; v < 3; ++v) {
        EXPECT_EQ(copy.GetVertex(v), source->GetVertex(v));
        EXPECT_EQ(copy.GetVertexId(v), source->GetVertexId(v));
    }
    EXPECT_EQ(indicesOf(copy), indicesOf(*source));
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(copy.GetIndexFlag(i), source->GetIndexFlag(i));
    EXPECT_EQ(copy.GetBox().Min(), source->GetBox().Min());
    EXPECT_EQ(copy.GetBox().valid, 0x3F);
}

// With no arrays the body is 58 bytes, the box being written even when empty. The target starts
// filled to show that reading sets both counts to 0.
TEST(PrimitiveStoredFormTest, EmptyPrimitiveWritesCountsAndBoxOnly) {
    FloatPrimitive empty;
    spatial_test::StoredBytesWriter writer;
    empty.WritePrimitive(writer.Out());
    ASSERT_EQ(writer.Bytes().size(), 1u + 4u + 4u + 48u + 1u);
    EXPECT_EQ(writer.Bytes()[0], 0);

    auto target = makePrimitive({{1, 1, 1}}, {0}, {5});
    spatial_test::StoredBytesReader reader(writer.Bytes());
    ASSERT_TRUE(target->ReadPrimitive(reader.In()));
    EXPECT_EQ(target->GetVertexCount(), 0u);
    EXPECT_EQ(target->GetIndexCount(), 0u);
    EXPECT_TRUE(target->HasVertices());  // arrays stay as they were
    EXPECT_EQ(target->GetBox().valid, 0);
}

// The target's old ids and flags belong to its former single vertex and would not fit the two
// vertices read, so they have to go.
TEST(PrimitiveStoredFormTest, ArraysWithoutTheirBitAreDropped) {
    auto source = makePrimitive({{0, 0, 0}, {1, 1, 1}}, {0, 1});
    spatial_test::StoredBytesWriter writer;
    source->WritePrimitive(writer.Out());
    auto target = makePrimitive({{0, 0, 0}}, {0}, {5}, {1});
    spatial_test::StoredBytesReader reader(writer.Bytes());
    ASSERT_TRUE(target->ReadPrimitive(reader.In()));
    EXPECT_FALSE(target->HasVertexIds());
    EXPECT_FALSE(target->HasIndexFlags());
    EXPECT_EQ(target->GetVertexCount(), 2u);
}

// Stored body with the given flags and counts, followed by `payload` 32-bit words.
std::vector<uint8_t> forgedBody(uint8_t flags, uint32_t vertexCount, const std::vector<float>& vertices,
                                uint32_t indexCount, const std::vector<uint32_t>& indices) {
    spatial_test::StoredBytesWriter writer;
    // Fields follow the stored order, but nothing here compares the counts with the data, which is
    // what lets a case lie. Bit 1 announces vertices and bit 4 indices, so 5 means both; ids and
    // index flags are not supported by this helper.
    writer.Out().Byte(flags);
    writer.Out().UInt32(vertexCount);
    for (float v : vertices) writer.Out().Float(v);
    writer.Out().UInt32(indexCount);
    for (uint32_t i : indices) writer.Out().UInt32(i);
    // An all-zero box marked as complete. It does not enclose the vertex (1, 2, 3), and the valid
    // body at the end is accepted all the same.
    for (int i = 0; i < 6; ++i) writer.Out().Double(0);
    writer.Out().Byte(0x3F);
    return writer.Bytes();
}

TEST(PrimitiveStoredFormTest, RefusesForgedBodies) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const std::vector<float> oneVertex = {1, 2, 3};
    // A correct body short of its last byte, so reading fails only at the very end, after the
    // arrays have been read.
    std::vector<uint8_t> cut = forgedBody(5, 1, oneVertex, 1, {0});
    cut.pop_back();
    // The huge counts must be compared with the bytes left before memory is reserved. 0x40000000
    // vertices of 12 bytes make 0x300000000, which wraps to 0 in 32 bits, so the size needs wider
    // arithmetic or a division.
    const Case cases[] = {
        {"vertex count without vertices", forgedBody(4, 1000, {}, 1, {0})},
        {"index count without indices", forgedBody(1, 1, oneVertex, 7, {})},
        {"more vertices than bytes", forgedBody(1, 0x40000000, oneVertex, 0, {})},
        {"more indices than bytes", forgedBody(5, 1, oneVertex, 0xFFFFFFF0u, {0})},
        {"index beyond the vertices", forgedBody(5, 1, oneVertex, 1, {1})},
        {"cut short", cut},
    };
    for (const Case& c : cases) {
        // Starts with content, so a refused read that left old or half-read data behind would be
        // noticed.
        auto target = makePrimitive({{0, 0, 0}}, {0});
        spatial_test::StoredBytesReader reader(c.bytes);
        EXPECT_FALSE(target->ReadPrimitive(reader.In())) << c.name;
        EXPECT_EQ(target->GetVertexCount(), 0u) << c.name;
        EXPECT_EQ(target->GetIndexCount(), 0u) << c.name;
        EXPECT_FALSE(target->HasVertices()) << c.name;
    }
    FloatPrimitive valid;
    // The uncut body is accepted, which ties the refusals above to the forged details.
    spatial_test::StoredBytesReader reader(forgedBody(5, 1, oneVertex, 1, {0}));
    EXPECT_TRUE(valid.ReadPrimitive(reader.In()));
}

}  // namespace
