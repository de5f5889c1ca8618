/*
 * Draws a patch square whose second texture coordinate names a record in a 1024 x 1024 float
 * table, and checks the colour at the centre of the picture. pbrTable() puts other colours around
 * record k, so a lookup that is off by one or uses one texel per record shows up as a wrong
 * colour. The first test tries record numbers inside and outside the table without a light. The
 * second adds ambient and a world light, then lays a patch colour over the record.
 */
#include <gtest/gtest.h>

#include "platform/engine/detail/RenderSettings.h"
#include "platform/engine/tests/RenderFixture.h"

using namespace Unigine;
using Math::vec4;

namespace {

constexpr int LAST_RECORD = 512 * 1024 - 1;  // texels (1022, 1023) and (1023, 1023)

// A full PBR table: record k as (colour, 1) and (metalness 1, roughness 0,
// z-buffer priority 5/255, 1); its neighbours and the texel that k would take in
// the one-texel tables hold other colours.
Ptr<Image> pbrTable(int k, const vec4& colour) {
    const Ptr<Image> image = Image::create();
    image->create2D(1024, 1024, Image::FORMAT_RGBA32F);
    // Numbers outside the table are dropped, so the calls below can pass k - 1 for record 0 and k
    // + 1 for the last record.
    const auto record = [&image](int id, const vec4& first, const vec4& second) {
        if (id < 0 || id > LAST_RECORD) return;
        image->set2D(2 * (id % 512), id / 512, floatTexel(first));
        image->set2D(2 * (id % 512) + 1, id / 512, floatTexel(second));
    };
    // Written before the records because it can fall on record k itself: for k = 0 both start at
    // texel (0, 0), and the record has to win.
    if (k >= 0 && k < 1024 * 1024) image->set2D(k % 1024, k / 1024, floatTexel(vec4(1, 0, 1, 1)));
    record(k - 1, vec4(0, 1, 1, 1), vec4(0, 1, 0, 1));
    record(k + 1, vec4(1, 0, 1, 1), vec4(0, 1, 0, 1));
    record(k, colour, vec4(1, 0, 5.0f / 255.0f, 1));
    return image;
}

}  // namespace

using EnginePatchPbrMat = RenderTest;

TEST_F(EnginePatchPbrMat, TheRecordOfTexcoord1XColoursThePatch) {
    const vec4 record(0.2f, 0.4f, 0.6f, 1);
    const vec4 own(1, 1, 0, 1);  // the material's albedo_color
    struct Case {
        const char* name;
        const char* base;
        int k;
        int texturePbrMat;
        int expected[3];
        bool oneValue = false;  // the table holds the record's colour everywhere
    };
    const Case cases[] = {
        {"record 0 is the first record, not none", "custom_mesh_base", 0, 1, {51, 102, 153}},
        {"record 513: columns 2 and 3 of row 1", "custom_mesh_base", 513, 1, {51, 102, 153}},
        {"the last record of the table", "custom_mesh_base", LAST_RECORD, 1, {51, 102, 153}},
        {"vir_base reads the same table", "vir_base", 777, 1, {51, 102, 153}},
        {"without texturePbrMat x is no record id", "custom_mesh_base", 513, 0, {255, 255, 0}},
        {"beyond the table: the material's colour", "custom_mesh_base", LAST_RECORD + 1, 1, {255, 255, 0}},
        {"a negative key: the material's colour", "custom_mesh_base", -3, 1, {255, 255, 0}},
        {"a table of one value: record 0", "custom_mesh_base", 0, 1, {51, 102, 153}, true},
        {"a table of one value: record 513", "custom_mesh_base", 513, 1, {51, 102, 153}, true},
        {"a table of one value: the last record", "custom_mesh_base", LAST_RECORD, 1, {51, 102, 153}, true},
        {"a table of one value: beyond it", "custom_mesh_base", LAST_RECORD + 1, 1, {255, 255, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ptr<Material> material = child(c.base);
        material->setParameterFloat4(material->findParameter("albedo_color"), own);
        material->setState("texturePbrMat", c.texturePbrMat);
        // Any read of a filled table gives the record's colour, so the case beyond the last record
        // gets the material's colour only if the number itself is checked.
        material->setTextureImage(material->findTexture("patch_pbrmat"),
                                  c.oneValue ? filledTable(record) : pbrTable(c.k, record));
        // The patch id stays 7 while the record number varies, which keeps the two keys apart.
        const Ptr<ObjectMeshStatic> object = ObjectMeshStatic::create(patchSquare(7, c.k));
        object->setMaterial(material, "*");
        object->release();

        const Ptr<Image> image = Image::create();
        ASSERT_TRUE(Render::get()->renderImage2D(cameraFromZ(), image, SIZE, SIZE, 0, 0));
        const Image::Pixel centre = pixel(image, SIZE / 2, SIZE / 2);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(centre.i[channel], c.expected[channel], 1) << rgba(centre);
        EXPECT_EQ(centre.i[3], 255);
        // The squares of all cases lie in the same place, so the last one has to go before the
        // next is drawn.
        detail::WorldLoader::unload();
    }
}

TEST_F(EnginePatchPbrMat, TheRecordColourIsLitAndGivesWayToThePatchColour) {
    const Ptr<Material> material = child("custom_mesh_base");
    material->setState("texturePbrMat", 1);
    material->setTextureImage(material->findTexture("patch_pbrmat"), pbrTable(9, vec4(0.5f, 0.5f, 0.5f, 1)));
    const Ptr<ObjectMeshStatic> object = ObjectMeshStatic::create(patchSquare(7, 9));
    object->setMaterial(material, "*");
    object->release();
    Render::get()->getEnvironmentPreset(0)->setColor(vec4(0.3f, 0.3f, 0.3f, 1));
    Render::get()->getEnvironmentPreset(1)->setIntensity(1.0f);
    const Ptr<LightWorld> light = LightWorld::create(vec4(0.5f, 0.5f, 0.5f, 1));
    light->release();

    const auto centre = [] {
        const Ptr<Image> image = Image::create();
        EXPECT_TRUE(Render::get()->renderImage2D(cameraFromZ(), image, SIZE, SIZE, 0, 0));
        return pixel(image, SIZE / 2, SIZE / 2);
    };
    // 255 x 0.5 x (ambient 0.3 + light 0.5)
    const Image::Pixel lit = centre();
    for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(lit.i[channel], 102, 1) << rgba(lit);

    const Ptr<Image> colours = Image::create();
    colours->create2D(1024, 1, Image::FORMAT_RGBA32F);
    // patch_color is looked up by patch id, hence column 7 and not the record's 9. Red under the
    // same light gives 255 x 1 x (0.3 + 0.5) = 204.
    colours->set2D(7, 0, floatTexel(vec4(1, 0, 0, 1)));
    material->setTextureImage(material->findTexture("patch_color"), colours);
    const Image::Pixel coloured = centre();
    EXPECT_NEAR(coloured.i[0], 204, 1) << rgba(coloured);
    EXPECT_EQ(coloured.i[1], 0) << rgba(coloured);
    // The environment presets are changed in settings that outlive the test, so they go back to
    // their defaults here.
    detail::renderSettings() = detail::RenderSettings();
}
