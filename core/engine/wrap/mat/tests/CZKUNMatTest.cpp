/*
 * Exercises the material wrapper on live engine materials, mostly by writing through it and then
 * reading either through its getters or straight from the engine's parameters and textures. The
 * direct reads matter because some getters hide what is stored, such as a default texture file or
 * a value whose state is off. Tests take their own child materials from the fixture, so states set
 * in one do not reach another.
 */
#include <gtest/gtest.h>

#include "core/engine/wrap/mat/tests/MatFixture.h"
#include "testing/TempDir.h"

using namespace ZKSmartUnigine;
using Unigine::Image;
using Unigine::Material;
using Unigine::Ptr;
using CZKIMVector4 = CZKUNMat::CZKIMVector4;
using SZKLGZkgClr = CZKUNMat::SZKLGZkgClr;

namespace {

// Reads around the wrapper's getters, so a test can tell a write that was dropped from one that is
// merely hidden.
float engineFloat(const CZKUNMat& mat, const char* name) {
    return mat.GetMatPtr()->getParameterFloat(mat.GetMatPtr()->findParameter(name));
}

Unigine::Math::vec4 engineFloat4(const CZKUNMat& mat, const char* name) {
    return mat.GetMatPtr()->getParameterFloat4(mat.GetMatPtr()->findParameter(name));
}

const char* engineText(const CZKUNMat& mat, const char* name) {
    return mat.GetMatPtr()->getParameter(mat.GetMatPtr()->findParameter(name));
}

}  // namespace

TEST(CZKUNMat, IdentityAndFile) {
    EXPECT_FALSE(CZKUNMat().IsValid());
    CZKUNMat mat = freshMaterial();
    ASSERT_TRUE(mat.IsValid());
    // rfind with position 0 can match only at the start, so this is a prefix test; the fixture
    // appends a running number to the name.
    EXPECT_EQ(mat.GetName().rfind(L"test_material_", 0), 0u);
    EXPECT_EQ(mat.GetUGuid(), mat.GetMatPtr()->getGUID().getString());
    CZKUNMat copy = mat;
    copy.SetOrder(7);
    EXPECT_EQ(mat.GetOrder(), 7);

    TempDir folder;
    mat.SetPath((folder.path() / "m.mat").string());
    EXPECT_TRUE(mat.Save());
    EXPECT_TRUE(folder.exists("m.mat"));
}

TEST(CZKUNMat, TextureFilesHideTheirDefaults) {
    CZKUNMat mat = freshMaterial();
    mat.SetAlbedoTexture("");
    EXPECT_EQ(mat.GetAlbedoTexture(), "");
    // Naming the default file explicitly reads back as empty too, so callers cannot tell it from
    // no texture at all.
    mat.SetAlbedoTexture("core/textures/common/white.dds");
    EXPECT_EQ(mat.GetAlbedoTexture(), "");
    mat.SetAlbedoTexture("textures/wall.png");
    EXPECT_EQ(mat.GetAlbedoTexture(), "textures/wall.png");
    mat.SetNormalTexture("");
    EXPECT_STREQ(mat.GetMatPtr()->getTextureFilePath(mat.GetMatPtr()->findTexture("normal")),
                 "core/textures/common/normal.dds");

    // The AO texture shows only while "ao_map" is on.
    mat.SetAOMapTexture("textures/ao.png");
    EXPECT_EQ(mat.GetAOMapTexture(), "textures/ao.png");
    mat.SetState("ao_map", false);
    EXPECT_EQ(mat.GetAOMapTexture(), "");
    mat.SetAOMapTexture("");
    EXPECT_EQ(mat.GetMatPtr()->getState("ao_map"), 0);
    EXPECT_STREQ(mat.GetMatPtr()->getTextureFilePath(mat.GetMatPtr()->findTexture("ambient_occlusion")),
                 "core/textures/common/red.dds");
}

TEST(CZKUNMat, GatedMembersDoNothingWhileTheGateIsOff) {
    CZKUNMat mat = freshMaterial();
    mat.SetEmissionColor(SZKLGZkgClr(255, 0, 0, 255));
    mat.SetEmissionPower(3.0);
    mat.SetEmissionTexture("textures/glow.png");
    mat.SetLightmapIntensity(0.25);
    mat.SetGeometryInflationCoefficient(0.5);
    mat.SetPlnReflectDis(40.0);
    // The write of 3.0 was dropped, and the getter reports 0.0 while emission is off even though
    // the stored power is 1.0, as the check after enabling shows.
    EXPECT_EQ(mat.GetEmissionPower(), 0.0);

    mat.EnableEmission(true);
    mat.EnableLightmap(true);
    mat.EnableGeometryInflation(true);
    mat.EnablePlanarReflection(true);
    // Enabling the gates brings up the base values, not the earlier writes: nothing is queued
    // while a gate is off.
    EXPECT_EQ(mat.GetEmissionColor(), SZKLGZkgClr(255, 255, 255, 255));
    EXPECT_EQ(mat.GetEmissionPower(), 1.0);
    EXPECT_EQ(mat.GetEmissionTexture(), "");
    EXPECT_EQ(mat.GetLightmapIntensity(), 1.0);
    EXPECT_EQ(mat.GetGeometryInflationCoefficient(), 0.0);
    EXPECT_EQ(mat.GetPlnReflectDis(), 0.0);

    mat.SetEmissionPower(3.0);
    mat.SetLightmapScale(0.25);
    mat.SetPlnReflectDis(40.0);
    EXPECT_EQ(mat.GetEmissionPower(), 3.0);
    // Written through the scale and read through the intensity, as both use one value.
    EXPECT_EQ(mat.GetLightmapIntensity(), 0.25);
    EXPECT_EQ(mat.GetPlnReflectDis(), 40.0);
    EXPECT_STREQ(engineText(mat, "reflection_distance"), "40.000000");

    // A distance whose text is long does not overrun.
    mat.SetPlnReflectDis(1e30);
    // In the six-decimal form above, 1e30 needs 38 characters: 31 digits, the point and six
    // decimals. The comparison is in float with a small tolerance.
    EXPECT_FLOAT_EQ(float(mat.GetPlnReflectDis()), 1e30f);
}

TEST(CZKUNMat, TransparencyModes) {
    CZKUNMat mat = freshMaterial();
    mat.SetTransparent(0.5);
    EXPECT_EQ(engineFloat(mat, "transparent"), 1.0f);
    mat.EnableAlphaTest(true);
    // Alpha test is not blending, so the write is dropped here as well.
    mat.SetTransparent(0.5);
    EXPECT_EQ(engineFloat(mat, "transparent"), 1.0f);
    EXPECT_TRUE(mat.IsAlphaTest());

    mat.EnableComTransparent(true);
    mat.SetTransparent(0.5);
    EXPECT_EQ(engineFloat(mat, "transparent"), 0.5f);
    EXPECT_TRUE(mat.IsComTransparent());
    // The type becomes TransparentBlend, which IsComTransparent does not count as its own mode.
    mat.EnableOnlyTextureColor(true);
    EXPECT_EQ(mat.GetTransparentType(), CZKUNMat::TransparentBlend);
    EXPECT_FALSE(mat.IsComTransparent());

    CZKUNMat plain = freshMaterial();
    // After passing false the source-alpha blend factors are in place, yet the type is still
    // TransparentNone.
    plain.EnableOnlyTextureColor(false);
    CZKUNMat::EZKUNBlendInfo src, dst;
    plain.GetBlendFunc(src, dst);
    EXPECT_EQ(src, CZKUNMat::BlendSrcAlpha);
    EXPECT_EQ(dst, CZKUNMat::BlendOneMinusSrcAlpha);
    EXPECT_EQ(plain.GetTransparentType(), CZKUNMat::TransparentNone);

    // A translucent albedo turns blending on; an opaque one leaves the type.
    CZKUNMat albedo = freshMaterial();
    albedo.EnableAlphaTest(true);
    albedo.SetAlbedoColor(SZKLGZkgClr(10, 20, 30, 255));
    EXPECT_TRUE(albedo.IsAlphaTest());
    albedo.SetAlbedoColor(SZKLGZkgClr(10, 20, 30, 128));
    EXPECT_TRUE(albedo.IsComTransparent());
}

TEST(CZKUNMat, ColourBytesComeBackAsWritten) {
    CZKUNMat mat = freshMaterial();
    for (int byte : {0, 1, 127, 128, 129, 200, 254, 255}) {
        // Green runs opposite to red and blue: byte 1 gives (1, 254, 1, 255). Bytes become
        // fractions of 255 in the engine, so the way back must round to the nearest byte or some
        // values could come back one lower.
        const SZKLGZkgClr colour(std::uint8_t(byte), std::uint8_t(255 - byte), std::uint8_t(byte), 255);
        mat.SetDiffuseColor(colour);
        EXPECT_EQ(mat.GetDiffuseColor(), colour) << byte;
    }
    mat.SetSpecularColor(SZKLGZkgClr(0, 128, 255, 128));
    EXPECT_EQ(engineFloat4(mat, "specular_color"), Unigine::Math::vec4(0.0f, 128 / 255.0f, 1.0f, 128 / 255.0f));
    // gui_base has no specular colour: the default comes back.
    EXPECT_EQ(freshMaterial("gui_base").GetSpecularColor(), SZKLGZkgClr(0, 0, 0, 255));
    EXPECT_EQ(freshMaterial("gui_base").GetSubsurfaceClr()[0], -1.0);
}

TEST(CZKUNMat, TextParameters) {
    CZKUNMat mat = freshMaterial();
    mat.SetMaterialMask(1);
    EXPECT_STREQ(engineText(mat, "material_mask"), "0x00000001");
    EXPECT_EQ(mat.GetMaterialMask(), 1u);
    // With all 32 bits set the value exceeds the largest signed int, so the text has to be parsed
    // as unsigned.
    mat.SetMaterialMask(0xffffffffu);
    EXPECT_EQ(mat.GetMaterialMask(), 0xffffffffu);
}

TEST(CZKUNMat, Images) {
    TempDir folder;
    const Ptr<Image> source = Image::create();
    source->create2D(2, 1, Image::FORMAT_RGBA8);
    Image::Pixel pixel;
    pixel.i[0] = 10, pixel.i[1] = 20, pixel.i[2] = 30, pixel.i[3] = 40;
    source->set2D(1, 0, pixel);
    ASSERT_TRUE(source->save((folder.path() / "mr.png").c_str()));

    CZKUNMat mat = freshMaterial();
    const Ptr<Material>& material = mat.GetMatPtr();
    mat.SetMetalRoughImage((folder.path() / "mr.png").string());
    const Ptr<Image> shading = material->getTextureImage(material->findTexture("shading"));
    ASSERT_TRUE(shading);
    const Image::Pixel converted = shading->get2D(1, 0);
    // Blue moves to red, green stays, blue becomes 0 and alpha is kept: (10, 20, 30, 40) turns
    // into (30, 20, 0, 40).
    EXPECT_EQ((std::vector<int>{converted.i[0], converted.i[1], converted.i[2], converted.i[3]}),
              (std::vector<int>{30, 20, 0, 40}));

    const int area = material->findTexture("pretrans_area");
    mat.SetPreTransArea({});
    EXPECT_FALSE(material->getTextureImage(area));
    // One pixel per vector, its four components as floats: the 3 in the first vector lands in
    // pixel 0, channel 2.
    mat.SetPreTransArea({CZKIMVector4(1, 2, 3, 4), CZKIMVector4(0.5, 0, 0, 1)});
    const Ptr<Image> areas = material->getTextureImage(area);
    ASSERT_TRUE(areas);
    EXPECT_EQ(areas->getWidth(), 2);
    EXPECT_EQ(areas->getFormat(), Image::FORMAT_RGBA32F);
    EXPECT_EQ(areas->get2D(0, 0).f[2], 3.0f);
    EXPECT_EQ(areas->get2D(1, 0).f[0], 0.5f);

    // An empty image counts as success and leaves the texture without an image.
    EXPECT_TRUE(mat.SetAlbedoTextureImage(CZKUNImage()));
    EXPECT_FALSE(material->getTextureImage(material->findTexture("albedo")));
    EXPECT_TRUE(mat.SetDiffuseTextureImage(CZKUNImage(source)));
    EXPECT_EQ(material->getTextureImage(material->findTexture("diffuse")), source);
}
