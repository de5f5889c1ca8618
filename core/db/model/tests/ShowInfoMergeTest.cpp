/*
 * Checks how show records are joined. MergeShowInfo adds a source to a target: surfaces with the
 * same key grow together, and decals and skinned meshes are appended in order.
 * AddTrangleGetherByLayout keeps one triangle set per vertex layout and moves the indices of what
 * it appends.
 */
#include <gtest/gtest.h>

#include "core/db/model/ShowInfoMerge.h"

namespace {

using namespace ZKSmartDB;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartPyramid::SZKTLSurfaceIndex;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

SZKLGZkgGeoTrangle triangle(double x)
{
    SZKLGZkgGeoTrangle set;
    set.positions = {CZKIMPosition(x, 0, 0), CZKIMPosition(x + 1, 0, 0), CZKIMPosition(x, 1, 0)};
    set.indices = {0, 1, 2};
    return set;
}

// The number x marks the record wherever it goes: it places the triangle and the line, is the
// decal's radius and gives x + 1 bones. It must therefore be a whole number from 0 up. The range
// is part of the surface key, so records with equal ranges share a surface.
SZKDBShowInfo recordOf(double x, double range, std::int32_t node)
{
    SZKDBShowInfo info;
    SZKTLSurfaceIndex key;
    key.maxVisibleDistance = range;
    AddTrangleGetherByLayout(info.FindOrAddItem(key).trangleMap, triangle(x));
    info.FindOrAddItem(key).stepLine.points = {CZKIMPosition(x, 0, 0), CZKIMPosition(x, 1, 0)};
    SZKDBShowItem decal;
    decal.radius = x;
    info.decals.push_back(decal);
    info.skinned.emplace_back();
    info.skinned.back().bones.resize(std::size_t(x) + 1);
    info.engineNode = node;
    return info;
}

}  // namespace

TEST(ShowInfoMerge, MergingIntoAnEmptyRecordCopiesIt)
{
    const SZKDBShowInfo source = recordOf(1, 100, 7);
    SZKDBShowInfo target;
    MergeShowInfo(target, source);
    ASSERT_EQ(target.surfaces.size(), 1u);
    EXPECT_FALSE(source.surfaces.begin()->first < target.surfaces.begin()->first);
    const auto& set = target.surfaces.begin()->second.trangleMap.begin()->second;
    EXPECT_EQ(set.indices, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(target.surfaces.begin()->second.stepLine.points.size(), 2u);
    EXPECT_EQ(target.decals.size(), 1u);
    EXPECT_EQ(target.skinned.size(), 1u);
    EXPECT_EQ(target.engineNode, 7);
}

TEST(ShowInfoMerge, SharedKeysAppendWithOffsetIndicesAndTheRestFollowsInOrder)
{
    SZKDBShowInfo target = recordOf(0, 100, 3);
    MergeShowInfo(target, recordOf(5, 100, 0));
    MergeShowInfo(target, recordOf(9, 200, 0));
    ASSERT_EQ(target.surfaces.size(), 2u);
    // The keys are sorted, and this is the surface with range 100, since the one with 200 got a
    // single triangle. The first set brings 3 positions, so the second's indices 0, 1, 2 become 3,
    // 4, 5.
    const auto& shared = target.surfaces.begin()->second;
    const auto& set = shared.trangleMap.begin()->second;
    EXPECT_EQ(set.positions.size(), 6u);
    EXPECT_EQ(set.indices, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(shared.stepLine.points.size(), 4u);
    ASSERT_EQ(target.decals.size(), 3u);
    EXPECT_EQ(target.decals[1].radius, 5);
    EXPECT_EQ(target.decals[2].radius, 9);
    ASSERT_EQ(target.skinned.size(), 3u);
    // The last record was made with x = 9, hence 9 + 1 bones.
    EXPECT_EQ(target.skinned[2].bones.size(), 10u);
    EXPECT_EQ(target.engineNode, 3) << "a source without engine node keeps the target's";
}

TEST(ShowInfoMerge, SetsWithoutPositionsOrIndicesAreNotAdded)
{
    std::map<std::uint8_t, SZKLGZkgGeoTrangle> sets;
    SZKLGZkgGeoTrangle noIndices = triangle(0);
    noIndices.indices.clear();
    AddTrangleGetherByLayout(sets, noIndices);
    AddTrangleGetherByLayout(sets, SZKLGZkgGeoTrangle());
    EXPECT_TRUE(sets.empty());
    SZKLGZkgGeoTrangle withUvs = triangle(0);
    // One uv per position gives this set another layout than the plain triangle, so the two stay
    // apart although both are valid.
    withUvs.uvs.resize(3);
    AddTrangleGetherByLayout(sets, withUvs);
    AddTrangleGetherByLayout(sets, triangle(2));
    ASSERT_EQ(sets.size(), 2u) << "one set per layout";
    EXPECT_EQ(sets.count(SZKLGZkgGeoTrangle::kUvs), 1u);
}
