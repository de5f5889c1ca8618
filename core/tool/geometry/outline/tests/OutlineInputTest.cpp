/*
 * Checks how material batches and placed meshes become the numbered input of the outline
 * conversion. Each test fills a material map, a list of placements or both with one simple
 * triangle, calls MakeOutlineInput and looks at the numbering, the placements, the merged
 * materials, the depth offsets or the bounding box. The returned meshes point into the maps built
 * by the test, so those must stay alive and unchanged while the result is read.
 */
#include <gtest/gtest.h>

#include "core/tool/geometry/outline/OutlineInput.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::translate_transf;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartTool::MakeOutlineInput;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// The corners span the box from 0 to 1 on all three axes, so a placement at x reaches from x to x
// + 1.
SZKLGZkgGeoTrangle unitTriangle()
{
    SZKLGZkgGeoTrangle set;
    set.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}};
    set.indices = {0, 1, 2};
    return set;
}

SZKTLMat colouredMat(std::uint8_t red)
{
    SZKTLMat mat;
    mat.albedoColor = {red, 0, 0, 255};
    return mat;
}

ZKSmartFormat::SZKFTGuid guidOf(const std::wstring& text)
{
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(text);
    return guid;
}

ZKSmartPyramid::SZKTLRelInclude placedAt(const ZKSmartFormat::SZKFTGuid& guid, double x)
{
    ZKSmartPyramid::SZKTLRelInclude include;
    include.guid = guid;
    include.transf = translate_transf({x, 0, 0});
    return include;
}

TEST(OutlineInput, NumbersDirectBatchesFirstAndPlacesASharedMeshOncePerUse)
{
    ZKSmartPyramid::MatMap matMap;
    // Red 20 goes in before red 10, so the numbering checked below comes from the map's order and
    // not from the order of insertion.
    matMap[colouredMat(20)].AddGeoTrangle(unitTriangle());
    matMap[colouredMat(10)].AddGeoTrangle(unitTriangle());

    const auto shared = guidOf(L"0b9c4f5e-1a2b-4c3d-8e9f-001122334455");
    ZKSmartPyramid::SZKTLSaveIncludeCache includeCache;
    SZKTLMat inner;
    inner.albedoTexture = L"inner.png";
    includeCache.meshes[shared][inner].AddGeoTrangle(unitTriangle());
    ZKSmartPyramid::InstanceMap includes;
    // The third placement names a mesh the cache does not hold. It adds no record and does not
    // widen the box, whose high x stays 30 + 1 = 31 rather than 91.
    includes[colouredMat(30)] = {placedAt(shared, 10), placedAt(shared, 20),
                                 placedAt(guidOf(L"not cached"), 90), placedAt(shared, 30)};

    const auto input = MakeOutlineInput(matMap, includes, includeCache);
    ASSERT_EQ(input.meshes.size(), 3u);
    // Map order of the direct batches, each placed once where it is.
    EXPECT_EQ(input.materials.at(0).albedoColor.r, 10);
    EXPECT_EQ(input.materials.at(1).albedoColor.r, 20);
    EXPECT_EQ(input.meshes.at(0).trangle, &matMap.begin()->second.trangleMap.begin()->second);
    EXPECT_EQ(input.meshes.at(1).instances, std::vector<CZKIMTransf>{CZKIMTransf()});
    // The shared mesh: one record with three placements, under the merged material.
    const auto& placedMesh = input.meshes.at(2);
    EXPECT_EQ(placedMesh.trangle, &includeCache.meshes[shared][inner].trangleMap.begin()->second);
    EXPECT_EQ(placedMesh.instances, (std::vector<CZKIMTransf>{translate_transf({10, 0, 0}),
                                                              translate_transf({20, 0, 0}),
                                                              translate_transf({30, 0, 0})}));
    // The merged material has the colour of the including material and the texture of the mesh's
    // own.
    EXPECT_EQ(input.materials.at(2).albedoColor.r, 30);
    EXPECT_EQ(input.materials.at(2).albedoTexture, L"inner.png");
    EXPECT_EQ(input.box.LowPt(), CZKIMPosition(0, 0, 0));
    EXPECT_EQ(input.box.HighPt(), CZKIMPosition(31, 1, 1));
}

// With no direct batches the box comes from the placements alone: x runs from -5 to 7 + 1 = 8.
TEST(OutlineInput, AModelOfPlacedMeshesOnlyHasTheBoxOfEveryPlacement)
{
    ZKSmartPyramid::MatMap none;
    const auto shared = guidOf(L"0b9c4f5e-1a2b-4c3d-8e9f-001122334455");
    ZKSmartPyramid::SZKTLSaveIncludeCache includeCache;
    includeCache.meshes[shared][SZKTLMat()].AddGeoTrangle(unitTriangle());
    ZKSmartPyramid::InstanceMap includes;
    includes[SZKTLMat()] = {placedAt(shared, -5), placedAt(shared, 7)};

    const auto input = MakeOutlineInput(none, includes, includeCache);
    ASSERT_EQ(input.meshes.size(), 1u);
    EXPECT_FALSE(input.box.IsEmpty());
    EXPECT_EQ(input.box.LowPt(), CZKIMPosition(-5, 0, 0));
    EXPECT_EQ(input.box.HighPt(), CZKIMPosition(8, 1, 1));
}

// The offset is the coefficient times -100: 0.015 gives -1.5 and becomes -2, while -0.03 gives 3.
// With inflation switched off the coefficient has no effect and the offset is 0.
TEST(OutlineInput, GeometryInflationBecomesADepthOffsetRoundedAwayFromZero)
{
    struct Case
    {
        bool inflation;
        double coefficient;
        std::int32_t offset;
    };
    for (const Case& c : {Case{true, 0.015, -2}, Case{true, -0.03, 3}, Case{true, 0.5, -50}, Case{false, 0.5, 0}}) {
        ZKSmartPyramid::MatMap matMap;
        SZKTLMat mat;
        mat.geometryInflation = c.inflation;
        mat.geometryInflationCoefficient = c.coefficient;
        matMap[mat].AddGeoTrangle(unitTriangle());
        // The cache is taken by non-const reference, so even an empty one must be a named object.
        ZKSmartPyramid::SZKTLSaveIncludeCache noIncludes;
        const auto input = MakeOutlineInput(matMap, {}, noIncludes);
        EXPECT_EQ(input.meshes.at(0).depthOffsetLevel, c.offset) << c.coefficient;
    }
}

}  // namespace
