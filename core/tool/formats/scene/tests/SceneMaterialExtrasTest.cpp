/*
 * Checks that material settings survive the trip into a JSON extras object and back. Writing emits
 * a key only for a setting that differs from its default, so an untouched material gives a null
 * value rather than an empty object. Reading overlays the keys it finds on an existing material,
 * converts between numbers and booleans where a number is wanted, and throws for other mismatched
 * kinds.
 */
#include "core/tool/formats/scene/SceneMaterialExtras.h"

#include <functional>

#include <gtest/gtest.h>

namespace ygltf {
namespace {

using nlohmann::json;

// `change` edits a default material; a null `expected` means that nothing at all may be written.
struct WriteCase {
    const char* name;
    std::function<void(SceneMaterial&)> change;
    json expected;
};

TEST(MaterialExtras, EachSettingIsWrittenOnlyAwayFromItsDefault) {
    // 0.5000001f lies about 1.2e-7 above 0.5, inside the 1e-6 tolerance, so it counts as the
    // default. The mask is written as its unsigned 32-bit pattern: -2 becomes 2^32 - 2 =
    // 4294967294.
    const WriteCase cases[] = {
        {"defaults", [](SceneMaterial&) {}, json()},
        {"specular within 1e-6", [](SceneMaterial& m) { m.specular = 0.5000001f; }, json()},
        {"specular beyond 1e-6", [](SceneMaterial& m) { m.specular = 0.501f; }, json{{"specular", 0.501f}}},
        {"uv_trans at default", [](SceneMaterial& m) { m.uvTrans = {1, 1, 0, 0}; }, json()},
        {"uv_trans changed", [](SceneMaterial& m) { m.uvTrans = {1, 1, 0, 0.5f}; },
         json{{"uv_trans", {1.0, 1.0, 0.0, 0.5}}}},
        {"cast_shadow false", [](SceneMaterial& m) { m.castShadow = false; }, json{{"cast_shadow", false}}},
        {"material_mask -2", [](SceneMaterial& m) { m.materialMask = -2; },
         json{{"material_mask", 4294967294u}}},
        {"zbufferPriority", [](SceneMaterial& m) { m.zbufferPriority = -3; }, json{{"zbufferPriority", -3}}},
        {"light map file", [](SceneMaterial& m) { m.lightMapTxtFile = "lm.png"; },
         json{{"light_map_txt_file", "lm.png"}}},
        {"deferred off and edge line on",
         [](SceneMaterial& m) {
             m.deferredRender = false;
             m.edgeLine = true;
         },
         json{{"deferred_render", false}, {"edge_line", true}}},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh material per case keeps one case's change out of the next one's extras.
        SceneMaterial material;
        c.change(material);
        const json extras = WriteMaterialExtras(material);
        EXPECT_EQ(c.expected, extras) << extras.dump();
    }
}

TEST(MaterialExtras, EverySettingRoundTrips) {
    SceneMaterial material;
    material.zbufferPriority = 2;
    material.useTexturePbrMat = true;
    material.emissionScale = 3;
    material.specular = 0.25f;
    material.normalScale = 0.75f;
    material.translucent = 0.5f;
    material.castWorldShadow = false;
    material.castShadow = false;
    material.aoMapTxtFile = "ao.png";
    material.lightMap = true;
    material.lightMapIntensity = 2;
    material.lightMapTxtFile = "lm.png";
    material.planarReflection = true;
    material.plnReflectDis = 10;
    material.materialMask = -2;
    material.deferredRender = false;
    material.virSize = 4;
    material.virTxtFile = "vir.png";
    material.edgeLine = true;
    material.uvTrans = {2, 2, 0.5f, 0.5f};
    material.subsurfaceColor = {0.1f, 0.2f, 0.3f, 1};
    material.underwaterFogColor = {0, 0, 1, 0.5f};
    // Going through text makes the reader face the number types the parser picks, not those the
    // writer stored.
    const json extras = json::parse(WriteMaterialExtras(material).dump());
    // One key for each of the 22 settings changed above; a value equal to its default would be
    // left out and lower the count.
    EXPECT_EQ(22u, extras.size());

    SceneMaterial back;
    ReadMaterialExtras(extras, back);
    EXPECT_EQ(WriteMaterialExtras(material), WriteMaterialExtras(back));
    // The reader must wrap 4294967294 back to the signed -2.
    EXPECT_EQ(-2, back.materialMask);
    EXPECT_EQ("vir.png", back.virTxtFile);
}

TEST(MaterialExtras, NumbersAndBooleansConvertIntoNumberSettings) {
    SceneMaterial material;
    ReadMaterialExtras(json::parse(R"({"zbufferPriority":2.7,"material_mask":true,"specular":false,
        "vir_size":3,"uv_trans":[1,2,3],"subsurface_color":[1,2,3,4],"unknown":"x"})"),
                       material);
    // The fraction is cut off, not rounded: 2.7 gives 2.
    EXPECT_EQ(2, material.zbufferPriority);
    EXPECT_EQ(1, material.materialMask);
    EXPECT_FLOAT_EQ(0, material.specular);
    EXPECT_FLOAT_EQ(3, material.virSize);
    // An array of three values does not fit the four components, so the default stays and nothing
    // is thrown.
    EXPECT_EQ((SceneVec4{1, 1, 0, 0}), material.uvTrans);
    EXPECT_EQ((SceneVec4{1, 2, 3, 4}), material.subsurfaceColor);
}

TEST(MaterialExtras, WrongKindsRaiseTypeError302) {
    // The conversion works one way only: a number setting takes a boolean, but a boolean setting
    // rejects 1. An explicit null is an error too, unlike an absent key.
    const char* cases[] = {
        R"({"cast_shadow":1})",
        R"({"ao_map_txt_file":5})",
        R"({"specular":"0.5"})",
        R"({"zbufferPriority":null})",
        R"({"material_mask":[1]})",
    };
    for (const char* text : cases) {
        SceneMaterial material;
        // Catching by hand gives access to the error id; 302 is the JSON library's code for a
        // value of the wrong type.
        try {
            ReadMaterialExtras(json::parse(text), material);
            ADD_FAILURE() << text << ": no exception";
        } catch (const json::type_error& error) {
            EXPECT_EQ(302, error.id) << text;
        }
    }
}

TEST(MaterialExtras, ExtrasThatAreNoObjectAreIgnored) {
    SceneMaterial material;
    ReadMaterialExtras(json::array({1, 2}), material);
    ReadMaterialExtras(json(), material);
    // Null output shows that neither call moved a setting off its default.
    EXPECT_TRUE(WriteMaterialExtras(material).is_null());
}

}  // namespace
}  // namespace ygltf
