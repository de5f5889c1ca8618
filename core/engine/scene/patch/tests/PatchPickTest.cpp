/*
 * Tests the ways from a view to instance ids: decoding a pixel, collecting vertex elements, the id
 * render and the compute selection. The render tests place squares in the fixture's scene, pick at
 * window positions and then check that the material is back in its earlier state. The compute test
 * runs several passes on one table, so that anything left over from an earlier pass would show in
 * a later result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/engine/scene/patch/CZKUNPatchTable.h"
#include "core/engine/scene/patch/PatchIdPick.h"
#include "core/engine/scene/patch/tests/PickFixture.h"
#include "platform/engine/Materials.h"
#include "platform/geomodel/CZKIMMatrix4.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;
using Unigine::Image;
using Unigine::Material;
using Unigine::Ptr;
using Unigine::Math::vec2;
using Unigine::Math::vec3;
using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

namespace {

Image::Pixel Rgba(int r, int g, int b, int a) {
    Image::Pixel p;
    p.i[0] = r;
    p.i[1] = g;
    p.i[2] = b;
    p.i[3] = a;
    return p;
}

// One surface of loose vertices, each with its instance id.
Ptr<Unigine::Mesh> Points(const std::vector<std::pair<vec3, int>>& points) {
    const auto mesh = Unigine::Mesh::create();
    const int s = mesh->addSurface("points");
    for (const auto& [p, id] : points) {
        mesh->addVertex(p, s);
        // The instance id travels as the y of the second texture coordinate; x is not used here.
        mesh->addTexCoord1(vec2(0, float(id)), s);
    }
    return mesh;
}

}  // namespace

TEST(PatchIdCode, DecodesIdColoursAndNothingElse) {
    struct Case {
        Image::Pixel pixel;
        int id;
    };
    // The second case is the largest id of a table: 255 + 256 * 255 + 65536 * 15 = 1048575, which
    // is 1024 * 1024 - 1. The last three fail on colour or on alpha alone.
    const Case cases[] = {
        {Rgba(112, 17, 1, 255), 70000},
        {Rgba(255, 255, 15, 255), 1048575},
        {Rgba(0, 0, 0, 255), 0},      // a surface of another material
        {Rgba(112, 17, 1, 0), 0},     // the cleared background
        {Rgba(5, 0, 0, 128), 0},      // blended over by something else
    };
    for (const Case& c : cases) EXPECT_EQ(DecodePatchId(c.pixel), c.id) << c.pixel.i[0] << "," << c.pixel.i[3];
}

TEST(PatchVertexBuffer, OneElementPerVertexOfEverySurface) {
    // The elements of a larger mesh are held before each, as from pass to pass.
    std::vector<CZKUNPatchTable::SZKUNVertexElement> elements(2000, {9, 9, 9, 9});
    // The counts fall from 2000 held elements to 1025, 1024 and 0, so each pass must shrink the
    // vector, and the empty mesh must clear it.
    for (const int count : {1025, 1024, 0}) {
        const auto mesh = Unigine::Mesh::create();
        for (int s = 0; s < 2; ++s) mesh->addSurface(s ? "b" : "a");
        for (int v = 0; v < count; ++v) {
            mesh->addVertex(vec3(float(v), 1, 2), v % 2);
            mesh->addTexCoord1(vec2(0, float(v)), v % 2);
        }
        CZKUNPatchTable::CollectVertexElements(mesh, elements);
        ASSERT_EQ(elements.size(), std::size_t(count));
        if (count == 0) continue;
        // Surface 0 holds the even vertices first.
        const float* first = &elements[0].x;
        // Eight floats from the first x cover two elements of x, y, z and id: vertices 0 and 2,
        // because the odd vertex 1 went to surface 1.
        EXPECT_EQ(std::vector<float>(first, first + 8), (std::vector<float>{0, 1, 2, 0, 2, 1, 2, 2}));
        // Surface 1 ends with the last odd vertex, 1023 for both counts: 1025 - 2 and 1024 - 1.
        EXPECT_EQ(elements.back().x, float(count % 2 ? count - 2 : count - 1)) << "the last of surface 1";
    }
}

using PatchPicking = PickTest;

TEST_F(PatchPicking, IdRenderReadsNineIdsOfIdModeSurfacesOnly) {
    const Ptr<Material> material = Unigine::Materials::get()->findMaterial("custom_mesh_base");
    // A transparency other than none or blend shows that the render puts back what it found, not a
    // fixed value.
    material->setTransparent(Material::TRANSPARENT_ALPHA_TEST);
    CZKUNPatchTable table("custom_mesh_base");
    Place(PatchSquare(70000), "custom_mesh_base");
    const std::vector<int> centre(9, 70000), nothing(9, 0);

    std::vector<std::int32_t> ids;
    PickPatchIdsAtScreen(kWidth / 2, kHeight / 2, {&table}, ids);
    EXPECT_EQ(ids, centre);
    EXPECT_EQ(material->getTransparent(), Material::TRANSPARENT_ALPHA_TEST) << "restored after the render";
    EXPECT_LT(material->getParameterFloat(material->findParameter("select_mode")), 0.0f);

    ids.clear();
    PickPatchIdsAtScreen(4, kHeight / 2, {&table}, ids);
    EXPECT_EQ(ids, nothing) << "beside the square";

    // Corners read their border neighbours, nine entries each.
    LogCapture log;
    // The last pair lies outside the window on both axes, so its block is read from the bottom
    // left corner of the image, column 0 and row kHeight - 1.
    for (const auto& [x, y] : {std::pair(0, 0), std::pair(kWidth - 1, kHeight - 1), std::pair(-3, kHeight + 4)}) {
        ids.clear();
        PickPatchIdsAtScreen(x, y, {&table}, ids);
        EXPECT_EQ(ids, nothing);
    }
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();

    // A surface of another material in front hides the id.
    Place(PatchSquare(70000, 0, -1), "mesh_base");
    ids.clear();
    PickPatchIdsAtScreen(kWidth / 2, kHeight / 2, {&table}, ids);
    EXPECT_EQ(ids, nothing);
    material->setTransparent(Material::TRANSPARENT_NONE);
}

TEST_F(PatchPicking, SelectModeSwitchesIdOutputAndRestoresTheTransparency) {
    const Ptr<Material> material = Unigine::Materials::get()->findMaterial("vir_base");
    CZKUNPatchTable table("vir_base");
    material->setTransparent(Material::TRANSPARENT_NONE);
    table.SetSelectMode(0);
    EXPECT_EQ(material->getTransparent(), Material::TRANSPARENT_BLEND);
    // With these factors a fragment of alpha 1 replaces the pixel beneath it, so an id colour is
    // not mixed with its background.
    EXPECT_EQ(material->getBlendSrcFunc(), Material::BLEND_SRC_ALPHA);
    EXPECT_EQ(material->getBlendDestFunc(), Material::BLEND_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(material->getParameterFloat(material->findParameter("select_mode")), 0.0f);
    table.SetSelectMode(-1);
    EXPECT_EQ(material->getTransparent(), Material::TRANSPARENT_NONE);
    EXPECT_EQ(material->getParameterFloat(material->findParameter("select_mode")), -1.0f);
}

TEST_F(PatchPicking, ComputeSelectionReportsIdsWithAVertexInsideTheVolume) {
    CZKUNPatchTable table("custom_mesh_base");
    // Looking along +y from (0, -5, 0) through a 4 x 4 box 10 deep.
    const CZKIMMatrix4 view =
        CZKIMMatrix4::LookAtMatrix(CZKIMPosition(0, -5, 0), CZKIMVector(0, 1, 0), CZKIMVector(0, 0, 1));
    // Seen from y = -5 with depths 0 to 10, the volume spans -2 to 2 in x and z and -5 to 5 in y.
    const CZKIMMatrix4 projection = CZKIMMatrix4::OrthoMatrix(-2, 2, -2, 2, 0, 10);
    const auto select = [&](const Ptr<Unigine::Mesh>& mesh) {
        std::vector<std::int32_t> ids;
        table.SelectIdsByCompute(mesh, view, projection, ids);
        return ids;
    };
    // Ids 5 and 2053 share texel column 5, in rows 0 and 2 (2053 = 2 * 1024 + 5), so mixing up
    // rows would confuse the two.
    EXPECT_EQ(select(Points({{vec3(0, 0, 0), 5}, {vec3(100, 0, 0), 2053}})), std::vector<std::int32_t>{5});
    // The next pass holds only its own ids, in ascending order.
    EXPECT_EQ(select(Points({{vec3(0, 0, 1), 2053}, {vec3(0, 0, 100), 5}, {vec3(1, 1, 1), 7}})),
              (std::vector<std::int32_t>{7, 2053}));
    // Three vertices again: an upload skipped because the size is unchanged would still answer 7
    // and 2053.
    EXPECT_EQ(select(Points({{vec3(0, 0, 1), 9}, {vec3(0, 0, 100), 2053}, {vec3(1, 1, 1), 5}})),
              (std::vector<std::int32_t>{5, 9}))
        << "as many vertices as before, elsewhere";
    EXPECT_TRUE(select(Points({})).empty());
    // A hidden instance has no vertex anywhere.
    ASSERT_TRUE(table.SetHidden({5}, {true}));
    // The first pass reported this same vertex, so only the hidden state can remove it now.
    EXPECT_TRUE(select(Points({{vec3(0, 0, 0), 5}})).empty());
}
