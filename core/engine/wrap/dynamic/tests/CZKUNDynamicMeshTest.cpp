/*
 * Fills small dynamic meshes through the builder and reads the result back from the engine object,
 * not from the builder. The cases cover the indices that each mode writes, values that run short
 * of or past the vertices, the sharing of a material between builders of one GUID, and the life of
 * the object after its builder. Each test unloads the world at its end.
 */
#include <gtest/gtest.h>

#include "core/engine/wrap/dynamic/CZKUNDynamicMesh.h"
#include "platform/engine/detail/WorldLoader.h"

using namespace ZKSmartUnigine;
using Unigine::ObjectDynamic;
using Unigine::Ptr;
using Unigine::Math::vec3;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartFormat::SZKFTGuid;

namespace {

SZKFTGuid guidNamed(const std::wstring& text) {
    SZKFTGuid guid;
    guid.SetText(text);
    return guid;
}

std::vector<int> indicesOf(const Ptr<ObjectDynamic>& object) {
    std::vector<int> indices;
    for (int i = 0; i < object->getNumIndices(); ++i) indices.push_back(object->getIndex(i));
    return indices;
}

// Reads one float, so for the position attribute it gives x alone. The start value of -1 keeps a
// read that writes nothing from passing as 0.
float attributeOf(const Ptr<ObjectDynamic>& object, int vertex, int attribute) {
    float value = -1.0f;
    object->getVertexFloat(vertex, attribute, &value, 1);
    return value;
}

const std::vector<CZKIMPosition> kTriangle = {CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0), CZKIMPosition(1, 2, 3)};

class DynamicMesh : public ::testing::Test {
protected:
    // The objects belong to the world and outlive their builders, so without this they would stay
    // on into the next test.
    void TearDown() override { Unigine::detail::WorldLoader::unload(); }
};

}  // namespace

// The same three positions go through each mode, so the index lists differ by mode alone: the
// polyline repeats its middle vertex, and triangles get none until AddIndices is called.
TEST_F(DynamicMesh, ModesWriteTheirIndices) {
    struct Case {
        int mode;
        int surfaceMode;
        std::vector<int> indices;
    };
    const Case cases[] = {
        {0, ObjectDynamic::MODE_POINTS, {0, 1, 2}},
        {1, ObjectDynamic::MODE_LINES, {0, 1, 1, 2}},
        {2, ObjectDynamic::MODE_LINES, {0, 1, 2}},
        {3, ObjectDynamic::MODE_POINTS, {0, 1, 2}},
        {4, ObjectDynamic::MODE_TRIANGLES, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CZKUNDynamicMesh builder(c.mode, guidNamed(L"modes"));
        builder.Clear(3);
        EXPECT_EQ(builder.AddPositions(kTriangle), 3);
        const Ptr<ObjectDynamic> object = builder.GetObject();
        EXPECT_EQ(object->getSurfaceMode(0), c.surfaceMode);
        EXPECT_EQ(object->getNumAttributes(), 4);
        EXPECT_EQ(indicesOf(object), c.indices);
        // The last vertex is the one with three different coordinates, so swapped axes would show.
        float position[3] = {};
        object->getVertexFloat(2, 0, position, 3);
        EXPECT_EQ(vec3(position[0], position[1], position[2]), vec3(1, 2, 3));
    }
    // The first mode past the valid range: the object is still made, but without a vertex format.
    EXPECT_EQ(CZKUNDynamicMesh(5, guidNamed(L"modes")).GetObject()->getNumAttributes(), 0);
}

TEST_F(DynamicMesh, QuadFromIndicesAndAttributes) {
    CZKUNDynamicMesh builder(4, guidNamed(L"quad"));
    builder.Clear(4);
    builder.AddPositions({CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0), CZKIMPosition(1, 1, 0), CZKIMPosition(0, 1, 0)});
    EXPECT_EQ(builder.AddIndices({0, 1, 2}), 3);
    // The second call must append to the first three indices, and its result counts both calls.
    EXPECT_EQ(builder.AddIndices({0, 2, 3}), 6);
    // Two values for four vertices: vertices 2 and 3 keep 0, as checked below for vertex 2.
    EXPECT_EQ(builder.AddAttribute1({7, 8}), 2);
    EXPECT_EQ(builder.AddAttribute3({1, 2, 3, 4, 5}), 5);
    builder.UpdateBounds();

    const Ptr<ObjectDynamic> object = builder.GetObject();
    EXPECT_EQ(indicesOf(object), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(attributeOf(object, 1, 1), 8.0f);
    EXPECT_EQ(attributeOf(object, 2, 1), 0.0f);
    EXPECT_EQ(attributeOf(object, 3, 3), 4.0f);
    // The fifth value appends a vertex that carries only attribute 3.
    ASSERT_EQ(object->getNumVertex(), 5);
    EXPECT_EQ(attributeOf(object, 4, 3), 5.0f);
    EXPECT_EQ(attributeOf(object, 4, 0), 0.0f);
    // The box comes from the four positions; the vertex appended by the attribute has no part in
    // it.
    EXPECT_EQ(object->getBoundBox().minimum, vec3(0, 0, 0));
    EXPECT_EQ(object->getBoundBox().maximum, vec3(1, 1, 0));
}

TEST_F(DynamicMesh, MaterialPerGuid) {
    const SZKFTGuid guid = guidNamed(L"0123abcd-0000-4000-8000-00000000beef");
    ASSERT_EQ(guid.text, L"");
    CZKUNDynamicMesh first(1, guid);
    CZKUNDynamicMesh second(2, guid);
    const Ptr<Unigine::Material> material = first.GetObject()->getMaterial(0);
    ASSERT_TRUE(material);
    EXPECT_STREQ(material->getName(), "0123abcd-0000-4000-8000-00000000beef");
    EXPECT_STREQ(material->getParent()->getName(), "vir_base");
    // The modes differ, but the GUID is the same, so both objects must hold the very same material
    // and not just one of equal name.
    EXPECT_EQ(second.GetObject()->getMaterial(0), material);
    EXPECT_STREQ(first.GetObject()->getPropertyName(0), "surface_base");

    // A text that is not in GUID form also serves as the material name, unchanged.
    CZKUNDynamicMesh named(0, guidNamed(L"road lines"));
    EXPECT_STREQ(named.GetObject()->getMaterial(0)->getName(), "road lines");
}

TEST_F(DynamicMesh, ObjectOutlivesTheBuilder) {
    Ptr<ObjectDynamic> object;
    {
        CZKUNDynamicMesh builder(0, guidNamed(L"kept"));
        builder.Clear(1);
        builder.AddPositions({CZKIMPosition(5, 5, 5)});
        builder.UpdateBounds();
        // Taken inside the block, so the checks below run after the builder is destroyed.
        object = builder.GetObject();
    }
    ASSERT_TRUE(object);
    EXPECT_EQ(object->getNumVertex(), 1);
    EXPECT_EQ(object->getBoundBox().maximum, vec3(5, 5, 5));
}
