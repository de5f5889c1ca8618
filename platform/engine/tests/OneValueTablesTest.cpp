/*
 * Draws one patch square at a time with a material whose per-patch lookup textures are filled with
 * a single value, and judges the result by pixels near the centre of the image. For each picture
 * the material and its square are created first, then the tables are attached, the scene is
 * rendered and the world is unloaded. The drawing and table helpers come from the render fixture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/tests/RenderFixture.h"

using namespace Unigine;
using Math::vec4;

namespace {

// 68 * 1024 + 368 = 70000, as a table has 1024 texels to a row.
constexpr int FAR_PATCH = 70000;  // texel (368, 68), outside one texel
constexpr int LAST_PATCH = 1024 * 1024 - 1;

// The id render stores the id in three colour bytes, the lowest first: 70000 comes back as 112 +
// 256 * 17 + 65536 * 1. A result of 0 is read as no patch.
int patchIdOf(const Image::Pixel& p) {
    return p.i[0] + 256 * p.i[1] + 65536 * p.i[2];
}

}  // namespace

class EngineOneValueTables : public RenderTest {
protected:
    // A custom_mesh_base patch square of the id, drawn in the id mode when asked.
    Ptr<Material> patchMaterial(int id, bool idMode) {
        const Ptr<Material> material = child("custom_mesh_base");
        // Blue is the colour seen when no table changes it, which is what the alpha 0 case
        // expects.
        material->setParameterFloat4(material->findParameter("albedo_color"), vec4(0, 0, 1, 1));
        if (idMode) material->setParameterFloat(material->findParameter("select_mode"), 0.0f);
        const Ptr<ObjectMeshStatic> object = ObjectMeshStatic::create(patchSquare(id));
        object->setMaterial(material, "*");
        // The square must stay in the scene after this local pointer is gone, because rendering
        // happens later in the caller. Unloading the world then clears it.
        object->release();
        return material;
    }
};

// Every lookup of a table of one value reads that value, whichever texel the
// patch id takes and whichever stage reads it.
TEST_F(EngineOneValueTables, EveryPatchReadsTheTablesValue) {
    struct Table {
        const char* texture;
        vec4 value;
    };
    struct Case {
        const char* name;
        std::vector<Table> tables;
        // Chooses both the material's id mode and the matching render call, which have to agree.
        bool idRender;
        std::function<void(const Ptr<Image>&)> check;
    };
    const auto centre = [](const Ptr<Image>& image) { return pixel(image, SIZE / 2, SIZE / 2); };
    const Case cases[] = {
        {"patch_color replaces the colour (fragment)",
         {{"patch_color", vec4(1, 0, 0, 1)}},
         false,
         [&](const Ptr<Image>& image) { EXPECT_EQ(rgba(centre(image)), "255,0,0,255"); }},
        {"patch_color of alpha 0 leaves it",
         {{"patch_color", vec4(1, 0, 0, 0)}},
         false,
         [&](const Ptr<Image>& image) { EXPECT_EQ(rgba(centre(image)), "0,0,255,255"); }},
        {"patch_visible R hides the patch (fragment)",
         {{"patch_visible", vec4(1, 0, 0, 0)}},
         false,
         [&](const Ptr<Image>& image) { EXPECT_EQ(centre(image).i[3], 0) << rgba(centre(image)); }},
        {"patch_visible A highlights it",
         {{"patch_visible", vec4(0, 0, 0, 1)}},
         false,
         [&](const Ptr<Image>& image) { EXPECT_EQ(rgba(centre(image)), "0,128,128,255"); }},
        {"patch_visible R hides it from the id render (vertex)",
         {{"patch_visible", vec4(1, 0, 0, 0)}},
         true,
         [&](const Ptr<Image>& image) { EXPECT_EQ(patchIdOf(centre(image)), 0); }},
        {"patch_visible G makes it unpickable (vertex)",
         {{"patch_visible", vec4(0, 1, 0, 0)}},
         true,
         [&](const Ptr<Image>& image) { EXPECT_EQ(patchIdOf(centre(image)), 0); }},
        // The square moves 1.2 to the right: the centre lies on its left edge.
        {"the transform rows move it (vertex)",
         {{"patch_transf_row0", vec4(1, 0, 0, 1.2f)},
          {"patch_transf_row1", vec4(0, 1, 0, 0)},
          {"patch_transf_row2", vec4(0, 0, 1, 0)}},
         true,
         [&](const Ptr<Image>& image) {
             // The moved left edge passes near the centre, so 4 pixels to the left is empty and 12
             // to the right is covered. An unmoved square would cover both.
             EXPECT_EQ(patchIdOf(pixel(image, SIZE / 2 - 4, SIZE / 2)), 0);
             EXPECT_NE(patchIdOf(pixel(image, SIZE / 2 + 12, SIZE / 2)), 0);
         }},
    };
    // The ids reach the second, a middle and the very last texel, 1048575 at (1023, 1023).
    for (const int id : {1, FAR_PATCH, LAST_PATCH})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", id " + std::to_string(id));
            const Ptr<Material> material = patchMaterial(id, c.idRender);
            for (const Table& t : c.tables)
                material->setTextureImage(material->findTexture(t.texture), filledTable(t.value));
            c.check(render(cameraFromZ(), c.idRender ? -1 : 0));
            // Without this the squares of earlier cases would stay in the scene and could cover
            // the next one.
            detail::WorldLoader::unload();
        }
}

// A table drawn as one value goes up whole once a texel is written: that texel
// reads its own value, the others the value filled.
TEST_F(EngineOneValueTables, AWrittenTexelShowsAndTheRestKeepTheValue) {
    // One image serves all the draws below, so the later write has to reach a table that has
    // already been drawn as one value.
    const Ptr<Image> colours = filledTable(vec4(1, 0, 0, 1));
    const auto centre = [&](int id) {
        const Ptr<Material> material = patchMaterial(id, false);
        material->setTextureImage(material->findTexture("patch_color"), colours);
        const std::string shown = rgba(pixel(render(cameraFromZ()), SIZE / 2, SIZE / 2));
        detail::WorldLoader::unload();
        return shown;
    };
    EXPECT_EQ(centre(FAR_PATCH), "255,0,0,255");
    // The id splits into column 70000 % 1024 = 368 and row 70000 / 1024 = 68.
    colours->set2D(FAR_PATCH % 1024, FAR_PATCH / 1024, floatTexel(vec4(0, 1, 0, 1)));
    EXPECT_EQ(centre(FAR_PATCH), "0,255,0,255");
    // The direct neighbour 70001 would show a write that spilled over; the first and last texels
    // show that the rest went up with the fill value.
    for (const int other : {0, FAR_PATCH + 1, LAST_PATCH}) EXPECT_EQ(centre(other), "255,0,0,255") << other;
}
