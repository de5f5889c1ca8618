/*
 * Checks the two ways of finding patches: an id render, which writes patch numbers as colours, and
 * a compute pass, which marks selected ids in a texture. The id tests draw one patch square,
 * change its material, its tables or what lies in front of it, and decode the centre pixel, where
 * 0 means no patch. The table tests also count image uploads, so that a changed table reaches the
 * GPU and an unchanged one is not sent again. The compute tests feed positions with ids through
 * pass() and compare the ids it reads back, with tables set on a material that keeps them between
 * passes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/engine/render/gl/GlScene.h"
#include "platform/engine/tests/RenderFixture.h"

using namespace Unigine;
using Math::dvec3;
using Math::vec3;
using Math::vec4;

namespace {

constexpr int PATCH = 70000;  // texel (368, 68) of the patch tables

// The id lies in the colour bytes, lowest in red: 112 + 256 x 17 + 65536 x 1 = 70000. Alpha is not
// part of it, so a drawn pixel and a cleared one differ here only by their colour.
int decode(const Image::Pixel& p) {
    return p.i[0] + 256 * p.i[1] + 65536 * p.i[2];
}

// A patch table image of 1024 columns with one texel set.
Ptr<Image> patchTable(int patch, const Image::Pixel& value) {
    // Just enough rows to reach the patch: 70000 / 1024 + 1 gives 69 rows, with the texel in the
    // last one, while patch 5 needs a single row.
    const Ptr<Image> image = Image::create();
    image->create2D(1024, patch / 1024 + 1, Image::FORMAT_RGBA8);
    image->set2D(patch % 1024, patch / 1024, value);
    return image;
}

Image::Pixel rgba8(int r, int g, int b, int a) {
    Image::Pixel p;
    p.i[0] = r;
    p.i[1] = g;
    p.i[2] = b;
    p.i[3] = a;
    return p;
}

// The cases below put the threshold at alpha 0.5: a surface of alpha 0.25 is dropped and one of
// 0.75 is kept.
void alphaTested(Material& material, float alpha) {
    material.setTransparent(Material::TRANSPARENT_ALPHA_TEST);
    material.setParameterFloat4(material.findParameter("albedo_color"), vec4(1, 1, 1, alpha));
}

}  // namespace

// Adds the helpers that put something over the patch. The case lambdas call them through a
// captured this, because protected members cannot be reached from a test body through a plain
// EnginePicking reference.
class EnginePicking : public RenderTest {
protected:
    // An alpha-tested mesh_base square in front of the patch.
    void alphaTestedInFront(float alpha) {
        const Ptr<Material> material = child("mesh_base");
        alphaTested(*material, alpha);
        quad(material, 1);
    }
    // A decal of the decal mask in the patch's plane, larger than the patch of the surface mask,
    // which is opaque so that the decal draws after it.
    void decalOver(Material& patch, const char* surfaceMask, const char* decalMask) {
        // Replaces the blend mode the test has set before it calls arrange.
        patch.setTransparent(Material::TRANSPARENT_NONE);
        patch.setParameter(patch.findParameter("material_mask"), surfaceMask);
        const Ptr<Material> material = child("decal_base");
        material->setParameter(material->findParameter("material_mask"), decalMask);
        // Scaled to three times the patch's size in x and y, so the centre pixel lies well inside
        // the decal and the masks alone decide whether it is covered.
        quad(material, 0)->setWorldTransform(Math::dmat4(Math::scale(vec3(3, 3, 1))));
    }
};

TEST_F(EnginePicking, IdRenderDecodesPatchIdsExactlyAndNothingElse) {
    struct Case {
        const char* name;
        // Runs after the material and the object are set up, so a case can override the defaults
        // of the loop below.
        std::function<void(EnginePicking&, Material&, ObjectMeshStatic&)> arrange;
        int expected;  // id at the centre
    };
    const Case cases[] = {
        {"the patch id", [](EnginePicking&, Material&, ObjectMeshStatic&) {}, PATCH},
        {"a mesh_base quad in front reads 0",
         [](EnginePicking&, Material&, ObjectMeshStatic&) { squareAt(dvec3(0, 0, 1))->release(); }, 0},
        {"patch_visible R hides the patch",
         [](EnginePicking&, Material& m, ObjectMeshStatic&) {
             // Red in the patch's own texel hides it; the other texels are left as create2D makes
             // them.
             m.setTextureImage(m.findTexture("patch_visible"), patchTable(PATCH, rgba8(255, 0, 0, 0)));
         },
         0},
        {"patch_visible G (not pickable) writes 0",
         [](EnginePicking&, Material& m, ObjectMeshStatic&) {
             // Unlike a hidden patch, this one is still meant to be drawn, but with id 0 in place
             // of its number.
             m.setTextureImage(m.findTexture("patch_visible"), patchTable(PATCH, rgba8(0, 255, 0, 0)));
         },
         0},
        {"select_mode -1 draws no id",
         [](EnginePicking&, Material& m, ObjectMeshStatic&) {
             m.setParameterFloat(m.findParameter("select_mode"), -1.0f);
         },
         0},
        {"a disabled surface is not drawn",
         [](EnginePicking&, Material&, ObjectMeshStatic& o) { o.setEnabled(0, 0); }, 0},
        {"an alpha-tested quad in front, clear below alpha 0.5, shows the id",
         [this](EnginePicking&, Material&, ObjectMeshStatic&) { alphaTestedInFront(0.25f); }, PATCH},
        {"an alpha-tested quad in front, opaque from alpha 0.5, reads 0",
         [this](EnginePicking&, Material&, ObjectMeshStatic&) { alphaTestedInFront(0.75f); }, 0},
        {"an alpha-tested patch material below alpha 0.5 draws no id",
         [](EnginePicking&, Material& m, ObjectMeshStatic&) { alphaTested(m, 0.25f); }, 0},
        {"an opaque patch colour lifts the alpha of an alpha-tested patch material",
         [](EnginePicking&, Material& m, ObjectMeshStatic&) {
             // An alpha of 0.25 alone would drop the patch, as in the case before. The patch
             // colour brings alpha 255, which passes the test, and its grey 9 must not show up in
             // the id.
             alphaTested(m, 0.25f);
             m.setTextureImage(m.findTexture("patch_color"), patchTable(PATCH, rgba8(9, 9, 9, 255)));
         },
         PATCH},
        {"a decal sharing a mask bit with the patch covers the id",
         [this](EnginePicking&, Material& m, ObjectMeshStatic&) { decalOver(m, "0x00000001", "0x00000003"); }, 0},
        {"a decal of other mask bits leaves the id",
         [this](EnginePicking&, Material& m, ObjectMeshStatic&) { decalOver(m, "0x00000001", "0x00000002"); },
         PATCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ptr<Material> material = child("custom_mesh_base");
        // Ids are drawn with select_mode 0; the case with -1 overrides this.
        material->setParameterFloat(material->findParameter("select_mode"), 0.0f);
        // Blending is on to show that it does not touch the ids: a number mixed with the
        // background would decode to another patch.
        material->setTransparent(Material::TRANSPARENT_BLEND);
        material->setBlendFunc(Material::BLEND_SRC_ALPHA, Material::BLEND_ONE_MINUS_SRC_ALPHA);
        const Ptr<ObjectMeshStatic> object = ObjectMeshStatic::create(patchSquare(PATCH));
        object->setMaterial(material, "*");
        // The material is already on the object at this point, so these changes must still reach
        // the render.
        c.arrange(*this, *material, *object);

        const Ptr<Image> image = Image::create();
        // The last argument, -1, asks for ids instead of colours.
        ASSERT_TRUE(Render::get()->renderImage2D(cameraFromZ(), image, SIZE, SIZE, 0, -1));
        ASSERT_EQ(image->getWidth(), SIZE);
        const Image::Pixel centre = pixel(image, SIZE / 2, SIZE / 2);
        EXPECT_EQ(decode(centre), c.expected) << rgba(centre);
        // Compares the four bytes as well, because decode() leaves out alpha, and a drawn id has
        // to be opaque.
        if (c.expected == PATCH) {
            EXPECT_EQ(rgba(centre), "112,17,1,255");
        }
        // The background is cleared to 0, which no node id takes.
        EXPECT_EQ(rgba(pixel(image, 0, 0)), "0,0,0,0");
        // Takes away the patch and whatever the case has put in front of it, which would otherwise
        // cover the next case's patch.
        detail::WorldLoader::unload();
    }
}

// Goes through the ways an image can change (fill, set2D, writing through getPixels, copy) and
// expects the next draw to follow each of them. The upload counter shows that the draw between two
// unchanged states sends nothing.
TEST_F(EnginePicking, ImageTexturesFollowTheirPixelsAndStayWhileUnchanged) {
    const Ptr<Material> material = child("custom_mesh_base");
    material->setParameterFloat(material->findParameter("select_mode"), 0.0f);
    const Ptr<Image> visible = Image::create();
    visible->create2D(1024, PATCH / 1024 + 1, Image::FORMAT_RGBA32F);
    material->setTextureImage(material->findTexture("patch_visible"), visible);
    const Ptr<ObjectMeshStatic> object = ObjectMeshStatic::create(patchSquare(PATCH));
    object->setMaterial(material, "*");
    // Draws a fresh id image on each call, so a changed answer can only come from the table or its
    // upload.
    const auto pick = [] {
        const Ptr<Image> image = Image::create();
        EXPECT_TRUE(Render::get()->renderImage2D(cameraFromZ(), image, SIZE, SIZE, 0, -1));
        return decode(image->get2D(SIZE / 2, SIZE / 2));
    };
    Image::Pixel hidden;
    hidden.f[0] = 1.0f;
    // A separate copy of the table with the patch hidden, kept for the copy step at the end.
    // Marking the patch here leaves the original alone, as the first pick below still finds it.
    const Ptr<Image> hiding = Image::create();
    hiding->copy(visible);
    hiding->set2D(PATCH % 1024, PATCH / 1024, hidden);

    EXPECT_EQ(pick(), PATCH);
    // Read after the first pick, which has already sent the new table up, so the count starts from
    // a settled state.
    const uint64_t uploads = detail::glImageUploads();
    EXPECT_EQ(pick(), PATCH);
    EXPECT_EQ(detail::glImageUploads(), uploads) << "an unchanged image went up again";
    // Room for one RGBA32F texel: four floats of 4 bytes.
    unsigned char texel[16];
    EXPECT_TRUE(visible->getUniformTexel(texel)) << "a table as made is drawn without writing its pixels";

    // Each step from here flips the patch between hidden and shown, so a draw that used an old
    // upload would give the previous answer and fail.
    visible->fill(hidden);
    EXPECT_EQ(pick(), 0) << "fill";
    EXPECT_TRUE(visible->getUniformTexel(texel)) << "nor once filled";
    Image::Pixel shown;
    visible->set2D(PATCH % 1024, PATCH / 1024, shown);
    EXPECT_EQ(pick(), PATCH) << "set2D on a filled table";
    // One texel now differs from the rest, so the table can no longer be described by a single
    // value.
    EXPECT_FALSE(visible->getUniformTexel(texel));
    visible->set2D(PATCH % 1024, PATCH / 1024, hidden);
    EXPECT_EQ(pick(), 0) << "set2D";
    // Rows are 1024 texels wide, so the patch's texel has the flat index 68 x 1024 + 368 = 70000,
    // and its red is float number 4 x 70000. No image method sees this write, so handing out the
    // writable pointer has to count as a change.
    reinterpret_cast<float*>(visible->getPixels())[4 * PATCH] = 0.0f;
    EXPECT_EQ(pick(), PATCH) << "the writable pixels";
    visible->copy(hiding);
    EXPECT_EQ(pick(), 0) << "copy";
    // The five are fill, set2D to shown, set2D to hidden, the write through the pointer, and copy.
    EXPECT_EQ(detail::glImageUploads(), uploads + 5) << "one upload per change";
}

TEST_F(EnginePicking, PatchRowsPlaceThePatch) {
    // Row texels move the patch 0.8 to the right (x' = x + 0.8).
    const Ptr<Material> material = child("custom_mesh_base");
    material->setParameterFloat(material->findParameter("select_mode"), 0.0f);
    const char* names[3] = {"patch_transf_row0", "patch_transf_row1", "patch_transf_row2"};
    // The first three rows of a matrix, each a dot product with (x, y, z, 1): row 0 gives 1 * x +
    // 0.8 and the others leave y and z alone.
    const vec4 rows[3] = {vec4(1, 0, 0, 0.8f), vec4(0, 1, 0, 0), vec4(0, 0, 1, 0)};
    for (int r = 0; r < 3; ++r) {
        const Ptr<Image> table = Image::create();
        table->create2D(1024, 1, Image::FORMAT_RGBA32F);
        Image::Pixel value;
        for (int k = 0; k < 4; ++k) value.f[k] = rows[r][k];
        // Patch 7 is column 7 of the first row, so one row of 1024 texels is enough here.
        table->set2D(7, 0, value);
        material->setTextureImage(material->findTexture(names[r]), table);
    }
    const Ptr<ObjectMeshStatic> object = ObjectMeshStatic::create(patchSquare(7));
    object->setMaterial(material, "*");
    const Ptr<Image> image = Image::create();
    ASSERT_TRUE(Render::get()->renderImage2D(cameraFromZ(), image, SIZE, SIZE, 0, -1));
    // The square spans x in [-0.2, 1.8]: the left quarter of the centre row is empty now.
    EXPECT_EQ(decode(pixel(image, SIZE / 2, SIZE / 2)), 7);
    EXPECT_EQ(decode(pixel(image, SIZE / 2 - 12, SIZE / 2)), 0);
    // Unmoved, the square ends about 11 pixels from the centre, so an id 12 pixels to the right
    // shows that the rows were applied.
    EXPECT_EQ(decode(pixel(image, SIZE / 2 + 12, SIZE / 2)), 7);
}

// Tables written between two draws go up again each to its own unit, none in
// place of the one bound before it.
TEST_F(EnginePicking, TablesWrittenBetweenDrawsGoUpEachToItsOwnUnit) {
    const Ptr<Material> material = child("custom_mesh_base");
    material->setParameterFloat(material->findParameter("select_mode"), 0.0f);
    const char* names[3] = {"patch_transf_row0", "patch_transf_row1", "patch_transf_row2"};
    const vec4 identity[3] = {vec4(1, 0, 0, 0), vec4(0, 1, 0, 0), vec4(0, 0, 1, 0)};
    const vec4 moved[3] = {vec4(1, 0, 0, 0.8f), vec4(0, 1, 0, 0), vec4(0, 0, 1, 0)};
    // Kept outside the loop because the same images are written again after the first draw.
    Ptr<Image> tables[3];
    for (int r = 0; r < 3; ++r) {
        tables[r] = Image::create();
        tables[r]->create2D(1024, 1, Image::FORMAT_RGBA32F);
        tables[r]->set2D(7, 0, floatTexel(identity[r]));
        material->setTextureImage(material->findTexture(names[r]), tables[r]);
    }
    const Ptr<ObjectMeshStatic> object = ObjectMeshStatic::create(patchSquare(7));
    object->setMaterial(material, "*");
    const auto idAt = [](const Ptr<Image>& image, int dx) {
        return decode(pixel(image, SIZE / 2 + dx, SIZE / 2));
    };
    const Ptr<Image> before = render(cameraFromZ(), -1);
    // The square spans 11 pixels either side of the centre, then 2 left to 20 right.
    EXPECT_EQ(idAt(before, -8), 7);
    EXPECT_EQ(idAt(before, 0), 7);

    // Rows 1 and 2 get the values they already had, yet the write marks them as changed, so three
    // uploads happen in one draw. If one of them landed on the unit of another, the patch would be
    // placed by the wrong row.
    for (int r = 0; r < 3; ++r) tables[r]->set2D(7, 0, floatTexel(moved[r]));
    const Ptr<Image> after = render(cameraFromZ(), -1);
    // Eight pixels left was inside the square before the move and now lies beyond its new left
    // edge, 2 pixels from the centre.
    EXPECT_EQ(idAt(after, -8), 0);
    EXPECT_EQ(idAt(after, 0), 7);
    EXPECT_EQ(idAt(after, 16), 7);
}

// The compute selection seen from the camera on +Z, run over elements (a position and an id
// each) into a 1024 x 1024 selection texture, answering the ids it marks.
class EngineComputeSelection : public RenderTest {
protected:
    // Sets up what the passes share: the camera's matrices, the texture that receives the marks
    // and the target that binds it.
    void SetUp() override {
        RenderTest::SetUp();
        // The base SetUp can skip the test or fail, and a return inside it does not stop this
        // method, so nothing below may run in that case.
        if (IsSkipped() || HasFatalFailure()) return;
        compute = Materials::get()->findMaterial("compute_select");
        ASSERT_TRUE(compute);
        const Ptr<Camera> camera = cameraFromZ();
        // The shader takes a matrix as an array of its four rows, in order from row 0.
        const auto rowsOf = [](const Math::mat4& m) {
            Vector<vec4> rows;
            for (int r = 0; r < 4; ++r) rows.push_back(m.getRow(r));
            return rows;
        };
        compute->setParameterArray(compute->findParameter("mode_view_transform"),
                                   rowsOf(Math::mat4(camera->getModelview())));
        compute->setParameterArray(compute->findParameter("projection_transform"),
                                   rowsOf(camera->getProjection()));
        // Unordered access lets the compute shader write to single texels of it.
        selection = Texture::create();
        ASSERT_TRUE(selection->create2D(1024, 1024, Texture::FORMAT_RGBA8, Texture::FLAGS_UNORDERED_ACCESS));
        target = TextureRender::create();
        ASSERT_TRUE(target->create2D(1024, 1024, 0));
    }

    // Runs one selection and reads the marks back. The order of steps matters: bind the texture
    // and the buffer, enable the target for compute, run, then disable and unbind before the
    // texture is read.
    std::vector<int> pass(std::vector<vec4> elements) {
        const Ptr<StructuredBuffer> buffer = StructuredBuffer::create();
        // The stride of 16 bytes is one vec4: a position in x, y and z, and the id in w.
        buffer->create(0, elements.data(), 16, int(elements.size()));
        target->setUnorderedAccessTexture(0, selection, 0);
        target->setStructuredBuffer(1, buffer);
        target->enableCompute(1);
        const int n = int(elements.size());
        // Rounds up to groups of 512 elements: 2 elements take 1 group, 512 take 1 and 513 take 2.
        // An empty list asks for 0 groups, and the call is still expected to succeed.
        EXPECT_TRUE(compute->renderCompute(n / 512 + (n % 512 ? 1 : 0), 1, 1));
        target->disable();
        target->unbindUnorderedAccessTexture(-1);
        target->unbindStructuredBuffer(-1);
        const Ptr<Image> image = Image::create();
        EXPECT_TRUE(selection->getImage(image));
        // Texel (x, y) stands for id y * 1024 + x, so 2053 is read from (5, 2). The scan goes row
        // by row and gives the ids in ascending order, which is how the tests have to list them.
        std::vector<int> ids;
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                if (image->get2D(x, y).i[0] >= 255) ids.push_back(y * 1024 + x);
        return ids;
    }

    Ptr<Material> compute;
    // Reused by the passes of one test, so marks of an earlier pass would be read again unless
    // they are cleared.
    Ptr<Texture> selection;
    Ptr<TextureRender> target;
};

TEST_F(EngineComputeSelection, MarksIdsInsideTheViewAndClearsBeforeEachPass) {
    // Id 5 at the origin is in view, 2053 far to the side is not.
    EXPECT_EQ(pass({vec4(0, 0, 0, 5), vec4(100, 0, 0, 2053)}), std::vector<int>{5});
    // The two swap places: 5 was marked in the pass before and would turn up here if its mark had
    // stayed. Both ids share column 5 of the selection, in rows 0 and 2.
    EXPECT_EQ(pass({vec4(100, 0, 0, 5), vec4(0, 0.5f, 0, 2053)}), std::vector<int>{2053});
    // With no elements there is nothing to mark, but the mark of 2053 from the last pass still has
    // to disappear.
    EXPECT_TRUE(pass({}).empty());

    // The hidden flag (patch_visible R) drops an id.
    compute->setTextureImage(compute->findTexture("patch_visible"), patchTable(5, rgba8(255, 0, 0, 0)));
    // The same element was selected in the first pass, so only the table can be what drops it.
    EXPECT_TRUE(pass({vec4(0, 0, 0, 5)}).empty());
    // The tables go up once, not on every pass.
    const uint64_t uploads = detail::glImageUploads();
    EXPECT_TRUE(pass({vec4(0, 0, 0, 5)}).empty());
    EXPECT_EQ(detail::glImageUploads(), uploads);
    // A null image takes the table off again. The material is looked up by name instead of made
    // with child(), so the table would otherwise stay on it.
    compute->setTextureImage(compute->findTexture("patch_visible"), Ptr<Image>());
}

TEST_F(EngineComputeSelection, TablesOfOneValueHideOrMoveEveryId) {
    struct Case {
        const char* name;
        // The row that yields x; its fourth value is the shift, so 100 puts an element from the
        // origin as far out as 2053 starts.
        vec4 row0;
        vec4 visible;
        std::vector<int> selected;
    };
    // Ids 5 and 70000 at the origin, 2053 far to the side.
    const Case cases[] = {
        {"identity rows, all shown", vec4(1, 0, 0, 0), vec4(0, 0, 0, 0), {5, 70000}},
        {"all moved far to the side", vec4(1, 0, 0, 100), vec4(0, 0, 0, 0), {}},
        {"all hidden", vec4(1, 0, 0, 0), vec4(1, 0, 0, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four tables are set in every case, so nothing carries over from the case before.
        compute->setTextureImage(compute->findTexture("patch_transf_row0"), filledTable(c.row0));
        compute->setTextureImage(compute->findTexture("patch_transf_row1"), filledTable(vec4(0, 1, 0, 0)));
        compute->setTextureImage(compute->findTexture("patch_transf_row2"), filledTable(vec4(0, 0, 1, 0)));
        compute->setTextureImage(compute->findTexture("patch_visible"), filledTable(c.visible));
        // 70000 lies in row 68 of a full-size table, so a table of one value has to answer for ids
        // far beyond its first row too.
        EXPECT_EQ(pass({vec4(0, 0, 0, 5), vec4(100, 0, 0, 2053), vec4(0, 0, 0, 70000)}), c.selected);
    }
    for (const char* name : {"patch_transf_row0", "patch_transf_row1", "patch_transf_row2", "patch_visible"})
        compute->setTextureImage(compute->findTexture(name), Ptr<Image>());
}
