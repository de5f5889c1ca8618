/*
 * Tests the records that the pyramid tools use as map keys and batches: the order of materials and
 * surface indices, the overlay of one material on another, the grouping of triangle sets and step
 * lines, and the texts of GUIDs. The key tests matter because a std::map needs a strict weak
 * order, which plain comparison of doubles doesn't give once a NaN appears. Batches are filled
 * through AddGeoTrangle, Merge and Append, and then checked by their counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cwctype>
#include <map>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/PyramidRecords.h"

namespace {

using namespace ZKSmartPyramid;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector4;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

bool equivalent(const SZKTLMat& a, const SZKTLMat& b)
{
    // Equality as a std::map sees it: neither key sorts before the other.
    return !(a < b) && !(b < a);
}

TEST(SZKTLMatOrderTest, ComparesFieldsInTheirKeyOrder)
{
    SZKTLMat a, b;
    a.metalRoughImage = L"a";
    b.metalRoughImage = L"b";
    // The colours are set the opposite way round, so an order that looked at them first would give
    // a > b and fail.
    a.albedoColor = {255, 255, 255, 255};
    b.albedoColor = {0, 0, 0, 0};
    EXPECT_TRUE(a < b) << "metalRoughImage decides before albedoColor";

    SZKTLMat unset, set;
    // Even this value must stay distinct from a colour that was not set at all.
    set.subsurfaceClr = CZKIMVector4(0, 0, 0, 1);
    EXPECT_FALSE(equivalent(unset, set));

    SZKTLMat masked, unmasked;
    // By plain number -1 would come before 3; the order treats it as the last mask instead.
    masked.materialMask = 3;
    EXPECT_TRUE(masked < unmasked) << "-1 sorts after every other mask";
}

TEST(SZKTLMatOrderTest, NaNFieldsStillGiveAStrictWeakOrder)
{
    // A plain < is false both ways for NaN, which would make it equivalent to every number and
    // break the map.
    const double values[] = {std::nan(""), 0.0, 1.0, -2.0};
    std::map<SZKTLMat, int> keys;
    for (double v : values) {
        SZKTLMat mat;
        mat.roughness = v;
        keys[mat] = 1;
        SZKTLMat area;
        area.preTransArea = {CZKIMVector4(v, 0, 0, 0)};
        keys[area] = 2;
    }
    // Two keys that merged would lower the count, and a NaN key that is not equivalent to itself
    // could be inserted again.
    EXPECT_EQ(keys.size(), 8u) << "four roughness keys and four area keys, NaN one key each";
    SZKTLMat nanMat;
    nanMat.gloss = std::nan("");
    EXPECT_TRUE(equivalent(nanMat, nanMat));
    EXPECT_TRUE(SZKTLMat() < nanMat);
}

TEST(MergeMatTest, OverlaysOnlyValuesThatDifferFromTheDefaults)
{
    SZKTLMat target;
    target.roughness = 0.3;
    target.albedoColor = {1, 2, 3, 4};
    const SZKTLMat before = target;
    // Overlaying a default material must leave the target as it was, including the fields set
    // above.
    CZKTLGeoTool::MergeMat(target, SZKTLMat());
    EXPECT_TRUE(equivalent(target, before));

    SZKTLMat source;
    // Differs from the default by too little to count as set, so the target keeps 0.3.
    source.roughness = 1.0000005;
    source.castShadow = false;
    source.albedoTexture = L"t.png";
    source.uvTrans = CZKIMVector4(2, 2, 0, 0);
    CZKTLGeoTool::MergeMat(target, source);
    EXPECT_EQ(target.roughness, 0.3);
    EXPECT_FALSE(target.castShadow);
    EXPECT_EQ(target.albedoTexture, L"t.png");
    EXPECT_EQ(target.uvTrans[0], 2.0);
    EXPECT_EQ(target.albedoColor.r, 1);
}

SZKLGZkgGeoTrangle triangle(bool withNormals)
{
    SZKLGZkgGeoTrangle set;
    // The heights 5, 2, 9 put neither the lowest nor the highest point first, so a scan that looks
    // only at the first one fails.
    set.positions = {{0, 0, 5}, {1, 0, 2}, {0, 1, 9}};
    set.indices = {0, 1, 2};
    if (withNormals)
        set.normals.assign(3, {0, 0, 1});
    return set;
}

TEST(TrangleGetherTest, GroupsSetsByLayoutAndMergesBatches)
{
    SZKTLTrangleGether batch;
    SZKLGZkgGeoTrangle noIndices = triangle(false);
    // Positions alone form no triangle, so the batch must not open a group for this set.
    noIndices.indices.clear();
    batch.AddGeoTrangle(noIndices);
    EXPECT_TRUE(batch.IsEmpty());

    batch.AddGeoTrangle(triangle(false));
    batch.AddGeoTrangle(triangle(false));
    SZKTLTrangleGether other;
    other.AddGeoTrangle(triangle(true));
    other.stepLine.points = {{0, 0, 0}, {1, 1, 1}};
    // The two sets without attributes share the group with key 0 and give 3 + 3 indices. The set
    // with normals opens a group of its own, and the step line is taken over.
    batch.Merge(other);
    ASSERT_EQ(batch.trangleMap.size(), 2u);
    EXPECT_EQ(batch.trangleMap.at(0).indices.size(), 6u);
    EXPECT_EQ(batch.trangleMap.at(SZKLGZkgGeoTrangle::kNormals).positions.size(), 3u);
    EXPECT_EQ(batch.stepLine.points.size(), 2u);
}

TEST(TrangleGetherTest, PointScanFindsTheVerticalRangeAndFootprint)
{
    SZKTLTrangleGether batch;
    batch.AddGeoTrangle(triangle(false));
    batch.stepLine.points = {{0, 0, -1}, {3, 3, 4}};
    bool first = true;
    SZKTLBorderInfo border;
    std::set<CZKIMPosition> footprint;
    // The shift by 10 moves the triangle to heights 15, 12, 19 and the line to 9, 14, so the
    // bottom comes from the line and the top from the triangle.
    batch.ScanPoints(ZKIM::GeometryPrimitiveResource::translate_transf({0, 0, 10}), first, border, footprint);
    EXPECT_FALSE(first);
    EXPECT_EQ(border.bottom, 9.0);
    EXPECT_EQ(border.height, 19.0) << "the largest Z, made a height by the caller";
    EXPECT_EQ(footprint.size(), 4u) << "(0, 0) appears twice";

    SZKTLTrangleGether single;
    single.stepLine.points = {{1, 1, 5}};
    // Setting the flag again makes the next point start a new range; otherwise the earlier top of
    // 19 would remain.
    first = true;
    single.ScanPoints({}, first, border, footprint);
    EXPECT_EQ(border.bottom, 5.0);
    EXPECT_EQ(border.height, 5.0);
}

TEST(StepLineTest, AppendKeepsIdsOnlyWhenBothLinesCarryThem)
{
    SZKTLStepLine line;
    line.points = {{0, 0, 0}, {1, 0, 0}};
    line.batchIds = {4, 4};
    SZKTLStepLine other = line;
    line.Append(other);
    EXPECT_EQ(line.batchIds.size(), 4u);
    other.batchIds.clear();
    // Adds two points but no ids, which ends with 6 points and 4 ids.
    line.Append(other);
    EXPECT_EQ(line.points.size(), 6u);
    EXPECT_EQ(line.batchIds.size(), 4u);
}

TEST(PyramidRecordsTest, SurfaceKeysAndVectorShapes)
{
    SZKTLSurfaceIndex near, far;
    far.minVisibleDistance = 10;
    EXPECT_TRUE(near < far);
    // NaN sorts after the numbers and not before itself.
    far.minVisibleDistance = std::nan("");
    EXPECT_TRUE(near < far);
    EXPECT_FALSE(far < far);

    // A line needs two points and a point shape one. The ring of type 3 must repeat its first
    // point at the end, so three different corners are not enough but four entries are.
    const std::pair<SZKTLVectorInfo, bool> shapes[] = {
        {{SZKTLVectorInfo::kLine, {{0, 0, 0}}}, false},
        {{SZKTLVectorInfo::kLine, {{0, 0, 0}, {1, 0, 0}}}, true},
        {{SZKTLVectorInfo::kPoint, {{0, 0, 0}}}, true},
        {{3, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}, false},
        {{3, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}}, true},
    };
    for (const auto& [shape, valid] : shapes)
        EXPECT_EQ(shape.IsValid(), valid) << shape.type << " with " << shape.points.size();
}

TEST(MakeGuidTextTest, GivesDistinctUpperCaseGuidTexts)
{
    const std::wstring a = MakeGuidText();
    const std::wstring b = MakeGuidText();
    EXPECT_NE(a, b);
    ASSERT_EQ(a.size(), 36u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The dashes split the text into groups of 8, 4, 4, 4 and 12 digits.
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(a[i], L'-');
        else
            EXPECT_TRUE(std::iswxdigit(a[i]) && !std::iswlower(a[i])) << a;
    }
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(a);
    EXPECT_TRUE(guid.text.empty()) << "the GUID record parses it";
}

}  // namespace
