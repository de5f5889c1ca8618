/*
 * Checks how a CZKUNVirPrimitive turns its vertices into the indices, surface mode, sizes and
 * bounds of the ObjectDynamic behind it. Vertices go in through AddVertex or SetVertices, Flush
 * follows, and the result is read back from the engine object rather than from the primitive. The
 * order matters because the indices appear with the flush and not while vertices are being added.
 */
#include <gtest/gtest.h>

#include "core/engine/interaction/virtual/CZKUNVirPrimitive.h"
#include "platform/engine/detail/WorldLoader.h"

using namespace ZKSmartUnigine;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using Unigine::ObjectDynamic;
using Unigine::Ptr;

namespace {

// The primitives are local to the test bodies, so they are already destroyed when TearDown unloads
// the world.
class VirPrimitive : public ::testing::Test {
protected:
    void TearDown() override { Unigine::detail::WorldLoader::unload(); }
};

std::vector<int> indicesOf(const Ptr<ObjectDynamic>& object) {
    std::vector<int> indices;
    for (int i = 0; i < object->getNumIndices(); ++i) indices.push_back(object->getIndex(i));
    return indices;
}

// The size is read as one float of attribute 1. The -1 start value shows up as a mismatch if the
// read writes nothing, since no test expects a negative size.
float sizeOf(const Ptr<ObjectDynamic>& object, int vertex) {
    float size = -1.0f;
    object->getVertexFloat(vertex, 1, &size, 1);
    return size;
}

const std::vector<CZKIMPosition> kSquare = {CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0), CZKIMPosition(1, 1, 0),
                                            CZKIMPosition(0, 1, 0)};

}  // namespace

TEST_F(VirPrimitive, NewPrimitiveDrawsNothingUntilFlushed) {
    CZKUNVirPrimitive primitive;
    EXPECT_EQ(primitive.GetPrimitiveMode(), 1);
    EXPECT_EQ(primitive.GetCoordMode(), 2);
    ASSERT_TRUE(primitive.GetMaterial());
    EXPECT_EQ(std::string(primitive.GetMaterial()->getParent()->getName()), "vir_base");
    EXPECT_EQ(primitive.GetMaterial()->getState("coord"), 2);
    // This handle is taken before any vertex exists and still shows the indices after Flush, so
    // the flush must fill the same object and not replace it.
    const auto object = primitive.GetObject();
    EXPECT_EQ(object->getNumAttributes(), 4);
    primitive.AddVertex(CZKIMPosition(1, 2, 3), 4.0f, CZKIMVector(0, 0, 1));
    primitive.AddVertex(CZKIMPosition(2, 2, 3), 4.0f, CZKIMVector(0, 0, 1));
    EXPECT_EQ(object->getNumIndices(), 0);
    primitive.Flush();
    EXPECT_EQ(indicesOf(object), (std::vector<int>{0, 1}));
}

TEST_F(VirPrimitive, ModesIndexTheirVertices) {
    struct Case {
        int mode;
        int vertexCount;
        int surfaceMode;
        std::vector<int> indices;
    };
    // Mode 1 joins neighbours into a strip, so 4 vertices give 3 segments and 6 indices; mode 2
    // pairs them off, so the same 4 give 2 segments and 4 indices.
    const Case cases[] = {
        {0, 1, ObjectDynamic::MODE_POINTS, {0}},
        {1, 4, ObjectDynamic::MODE_LINES, {0, 1, 1, 2, 2, 3}},
        {2, 4, ObjectDynamic::MODE_LINES, {0, 1, 2, 3}},
        {3, 2, ObjectDynamic::MODE_POINTS, {0, 1}},
        {7, 3, ObjectDynamic::MODE_LINES, {0, 1, 2}},  // stored only; every vertex indexed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CZKUNVirPrimitive primitive;
        primitive.SetPrimitiveMode(c.mode);
        EXPECT_EQ(primitive.GetPrimitiveMode(), c.mode);
        primitive.SetVertices({kSquare.begin(), kSquare.begin() + c.vertexCount}, {});
        primitive.Flush();
        EXPECT_EQ(primitive.GetObject()->getSurfaceMode(0), c.surfaceMode);
        EXPECT_EQ(indicesOf(primitive.GetObject()), c.indices);
    }
}

TEST_F(VirPrimitive, PolygonModeTriangulatesOnlyItsOwnOutline) {
    CZKUNVirPrimitive primitive;
    // Were this vertex kept as a corner, the outline would have five corners and 9 indices; the
    // square alone gives 4 - 2 = 2 triangles, so 6 indices, all below 4.
    primitive.AddVertex(CZKIMPosition(5, 5, 0), 1.0f, CZKIMVector(0, 0, 1));  // before mode 4
    primitive.SetPrimitiveMode(4);
    for (const CZKIMPosition& corner : kSquare) primitive.AddVertex(corner, 1.0f, CZKIMVector(0, 0, 1));
    primitive.Flush();
    EXPECT_EQ(primitive.GetObject()->getSurfaceMode(0), ObjectDynamic::MODE_TRIANGLES);
    // The material's "primitive" state is not the mode number: mode 4 sets state 3.
    EXPECT_EQ(primitive.GetMaterial()->getState("primitive"), 3);
    const std::vector<int> indices = indicesOf(primitive.GetObject());
    ASSERT_EQ(indices.size(), 6u);
    for (int index : indices) EXPECT_LT(index, 4);
}

TEST_F(VirPrimitive, SetVerticesPadsSizesAndResetsTheBounds) {
    CZKUNVirPrimitive primitive;
    // If SetVertices kept the old bounds, this far vertex would show as a maximum of about 100
    // below.
    primitive.AddVertex(CZKIMPosition(100, 100, 100), 1.0f, CZKIMVector(0, 0, 1));
    std::vector<CZKIMPosition> five = kSquare;
    five.push_back(CZKIMPosition(2, 2, 0));
    EXPECT_EQ(primitive.SetVertices(five, {7, 8}), 5);
    const auto object = primitive.GetObject();
    ASSERT_EQ(object->getNumVertex(), 5);
    const float expected[] = {7, 8, 0, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(sizeOf(object, i), expected[i]);
    primitive.Flush();
    // The z of 0.01 comes from the box around the first vertex, which reaches 0.01 to each side.
    // Later vertices stretch the box without a margin, so x and y end at 2 and not at 2.01.
    EXPECT_EQ(object->getBoundBox(0).getMax(), Unigine::Math::vec3(2, 2, 0.01f));

    // The first vertex gives a box 0.02 wide; out-of-range edits change nothing.
    primitive.SetVertices({CZKIMPosition(1, 1, 1)}, {});
    primitive.SetVertexSize(1, 9.0f);
    primitive.SetVertexSize(-1, 9.0f);
    primitive.Flush();
    const auto box = object->getBoundBox(0);
    EXPECT_NEAR(box.getMax().x - box.getMin().x, 0.02f, 1e-6f);
    EXPECT_EQ(object->getNumVertex(), 1);
    EXPECT_FLOAT_EQ(sizeOf(object, 0), 0.0f);
}
