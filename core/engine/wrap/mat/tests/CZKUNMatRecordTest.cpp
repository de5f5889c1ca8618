/*
 * Checks that a record written to a fresh material and read back holds what the material can keep
 * of it. Each table case edits a default record, and a model of the expected losses turns the
 * input into the record that should come back. A second test looks at the engine material directly
 * to see which defaults remain after a default record is applied, and that reading leaves
 * unrelated fields alone.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/engine/wrap/mat/tests/MatFixture.h"

using namespace ZKSmartUnigine;
using ZKSmartPyramid::SZKTLMat;
using SZKLGZkgClr = CZKUNMat::SZKLGZkgClr;
using CZKIMVector4 = CZKUNMat::CZKIMVector4;

namespace {

// Equality by ordering: the records match when neither sorts before the other, so a field that
// operator< does not compare cannot make them differ.
bool sameRecord(const SZKTLMat& a, const SZKTLMat& b) { return !(a < b) && !(b < a); }

// What a record reads back as: values under a gate that is off are lost, and
// the transparency values need blending to be written.
SZKTLMat readBack(SZKTLMat mat) {
    const SZKTLMat fresh;
    if (!mat.emission) {
        mat.emissionColor = SZKLGZkgClr(255, 255, 255, 255);
        mat.emissionPower = 0.0;
        mat.emissionTexture.clear();
    }
    // Intensity and scale are one stored value, written last by the scale, so an input of 4.0 and
    // 0.75 is expected as 0.75 in both.
    if (mat.lightmap) {
        mat.lightmapIntensity = mat.lightmapScale;
    } else {
        mat.lightmapIntensity = 0.0;
        mat.lightmapScale = 0.0f;
        mat.lightmapTexture.clear();
    }
    if (!mat.planarReflection) mat.plnReflectDis = 0.0;
    if (!mat.geometryInflation) mat.geometryInflationCoefficient = 0.0;
    if (!mat.comTransparent) {
        mat.transparent = 1.0f;  // the base material's values
        mat.transparentPow = 1.0f;
    }
    // Has to stay below the block above: alpha test replaces blending only after the transparency
    // values were written. With both flags on and transparent at 0.25, the 0.25 survives while
    // comTransparent reads false.
    if (mat.alphaTest) mat.comTransparent = false;
    return mat;
}

}  // namespace

TEST(CZKUNMatRecord, RecordsRoundTrip) {
    struct Case {
        const char* name;
        std::function<void(SZKTLMat&)> fill;
    };
    const Case cases[] = {
        {"default", [](SZKTLMat&) {}},
        {"blended",
         [](SZKTLMat& m) {
             m.comTransparent = true;
             m.transparent = 0.5f;
             m.transparentPow = 2.0f;
             m.albedoColor = SZKLGZkgClr(0, 128, 255, 128);
         }},
        {"alpha test", [](SZKTLMat& m) { m.alphaTest = true; }},
        {"alpha test over blending",
         [](SZKTLMat& m) {
             m.alphaTest = true;
             m.comTransparent = true;
             m.transparent = 0.25f;
         }},
        {"translucent albedo without blending", [](SZKTLMat& m) { m.albedoColor = SZKLGZkgClr(1, 2, 3, 4); }},
        {"emission",
         [](SZKTLMat& m) {
             m.emission = true;
             m.emissionColor = SZKLGZkgClr(255, 0, 128, 255);
             m.emissionPower = 2.5;
             m.emissionTexture = L"textures/glow.png";
         }},
        {"emission off", [](SZKTLMat& m) { m.emissionColor = SZKLGZkgClr(255, 0, 0, 255); }},
        {"lightmap",
         [](SZKTLMat& m) {
             m.lightmap = true;
             m.lightmapIntensity = 4.0;
             m.lightmapScale = 0.75f;
             // The character outside ASCII would be damaged if the path were not converted to
             // UTF-8 and back correctly.
             m.lightmapTexture = L"lightmaps/\u5730.png";
         }},
        {"reflection and inflation",
         [](SZKTLMat& m) {
             m.planarReflection = true;
             m.plnReflectDis = 12.5;
             m.geometryInflation = true;
             m.geometryInflationCoefficient = -0.25;
         }},
        {"numbers, flags and colours",
         [](SZKTLMat& m) {
             m.albedoTexture = L"a.png";
             m.normalTexture = L"n.png";
             m.diffuseTexture = L"d.png";
             m.aoMapTexture = L"ao.png";
             // These fractions are exact in binary, so passing through the engine's float
             // parameters loses nothing and plain equality works.
             m.metalness = 0.25;
             m.roughness = 0.5;
             m.specular = 0.125;
             m.normalScale = 2.0;
             m.translucent = 0.75;
             m.gloss = 0.375;
             m.twoSidedFace = true;
             m.castShadow = false;
             m.castWorldShadow = false;
             m.materialMask = 0x00ff00ff;
             m.wokeflow = true;
             m.deferred = false;
             m.order = -3;
             m.subsurfaceClr = CZKIMVector4(0.5, 0.25, 0, 1);
             m.underwaterFogClr = CZKIMVector4(0, 0, 1, 0.5);
             m.diffuseColor = SZKLGZkgClr(0, 128, 255, 0);
             m.specularColor = SZKLGZkgClr(255, 128, 0, 255);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SZKTLMat in;
        c.fill(in);
        // A new material per case keeps states switched on by one case from reaching the next.
        CZKUNMat mat = freshMaterial();
        mat.SetMat(in);
        SZKTLMat out;
        mat.GetMat(out);
        const SZKTLMat expected = readBack(in);
        EXPECT_TRUE(sameRecord(out, expected));
        // Compared again by field, since a failure here can print both values, where the
        // whole-record check only reports false.
        EXPECT_EQ(out.albedoColor, expected.albedoColor);
        EXPECT_EQ(out.transparent, expected.transparent);
        EXPECT_EQ(out.comTransparent, expected.comTransparent);
        EXPECT_EQ(out.lightmapTexture, expected.lightmapTexture);
        EXPECT_EQ(mat.IsAlphaTest(), in.alphaTest);
    }
}

TEST(CZKUNMatRecord, DefaultRecordKeepsDefaultFilesAndOtherFields) {
    CZKUNMat mat = freshMaterial();
    mat.SetMat(SZKTLMat());
    const Unigine::Ptr<Unigine::Material>& material = mat.GetMatPtr();
    EXPECT_STREQ(material->getTextureFilePath(material->findTexture("albedo")), "core/textures/common/white.dds");
    EXPECT_STREQ(material->getTextureFilePath(material->findTexture("normal")), "core/textures/common/normal.dds");
    // A fresh material also reports 1.0 once emission is enabled, so applying the default record
    // left the stored power unchanged.
    EXPECT_EQ(material->getParameterFloat(material->findParameter("emission_scale")), 1.0f);

    SZKTLMat out;
    // Marker values in fields that GetMat does not assign, to show that it leaves them alone.
    out.name = L"kept";
    out.virSize = 9.0f;
    mat.GetMat(out);
    EXPECT_EQ(out.name, L"kept");
    EXPECT_EQ(out.virSize, 9.0f);
    EXPECT_TRUE(out.albedoTexture.empty());
    EXPECT_TRUE(out.normalTexture.empty());
}
