/*
 * Checks DealSimpMatMap, which thins out the triangles of a material map in place and returns the
 * share of triangles left. A test builds small meshes, stores them in a MatMap through
 * AddGeoTrangle, calls the tool once and then inspects the same map. Attributes that a rebuild
 * drops, such as normals and step lines, act as witnesses that tell an untouched map from a
 * rebuilt one. The helpers count triangles, test a surface for closedness and generate a flat grid
 * whose uvs equal its coordinates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/tests/TestMeshes.h"

namespace {

using namespace ZKSmartPyramid;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

// Sums over the materials and, within a material, over its sets; three indices make one triangle.
std::size_t triangleCount(const MatMap& map)
{
    std::size_t count = 0;
    for (const auto& entry : map)
        for (const auto& set : entry.second.trangleMap)
            count += set.second.indices.size() / 3;
    return count;
}

// Every edge (by position) is used by exactly two triangles, once in each direction.
bool isClosed(const SZKLGZkgGeoTrangle& set)
{
    // The key is a pair of positions, not of indices, so two vertices at the same place still join
    // their triangles.
    std::map<std::pair<CZKIMPosition, CZKIMPosition>, int> directed;
    for (std::size_t t = 0; t + 2 < set.indices.size(); t += 3)
        for (std::size_t k = 0; k < 3; ++k)
            ++directed[{set.positions[set.indices[t + k]], set.positions[set.indices[t + (k + 1) % 3]]}];
    for (const auto& [edge, count] : directed) {
        // A border edge has no entry running back, and an edge shared by too many triangles has a
        // count above 1; both make the mesh open. A set without triangles passes, so callers check
        // the triangle count separately.
        const auto back = directed.find({edge.second, edge.first});
        if (count != 1 || back == directed.end() || back->second != 1)
            return false;
    }
    return true;
}

// An n x n grid of unit quads in the plane z = 0, with uvs equal to x and y.
SZKLGZkgGeoTrangle flatGrid(int n)
{
    SZKLGZkgGeoTrangle set;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) {
            set.positions.emplace_back(x, y, 0);
            set.uvs.push_back({double(x), double(y)});
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // A row holds n + 1 vertices. For n = 6, x = 1, y = 2 this gives a = 15, b = 16, c =
            // 23, d = 22; both triangles run counter-clockwise seen from +z.
            const std::int32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 2, d = a + n + 1;
            set.indices.insert(set.indices.end(), {a, b, c, a, c, d});
        }
    return set;
}

TEST(DealSimpMatMapTest, EmptyMapAndLonelyTriangleAreLeftAlone)
{
    MatMap empty;
    // The step line is the witness here: a rebuild would have cleared it, as the weld test below
    // shows.
    empty[SZKTLMat()].stepLine.points = {{0, 0, 0}, {1, 0, 0}};
    EXPECT_DOUBLE_EQ(CZKTLGeoTool::DealSimpMatMap(empty, 0.5), 1.0);
    EXPECT_EQ(empty.begin()->second.stepLine.points.size(), 2u) << "no triangle: returns at once";

    MatMap single;
    SZKLGZkgGeoTrangle tiny;
    tiny.positions = {{0, 0, 0}, {0.01, 0, 0}, {0, 0.01, 0}};
    tiny.indices = {0, 1, 2};
    // Half of one triangle cannot be kept, so the tool must leave the set as it is; normals that
    // are still there prove that no rebuilt set replaced it.
    tiny.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    single[SZKTLMat()].AddGeoTrangle(tiny);
    EXPECT_DOUBLE_EQ(CZKTLGeoTool::DealSimpMatMap(single, 0.5), 1.0);
    EXPECT_EQ(single.begin()->second.trangleMap.begin()->second.normals.size(), 3u) << "nothing survived: unchanged";
}

TEST(DealSimpMatMapTest, ClosedTorusReachesTargetAndStaysClosed)
{
    MatMap map;
    // 40 x 20 quads of two triangles are 1600 triangles, so the fraction 0.25 asks for at most
    // 400.
    SZKLGZkgGeoTrangle torus = ZKSmartTool::testmeshes::MakeTorus(40, 20, 1, 0.3);
    map[SZKTLMat()].AddGeoTrangle(torus);
    const std::size_t loaded = triangleCount(map);

    const double reached = CZKTLGeoTool::DealSimpMatMap(map, 0.25);
    const std::size_t left = triangleCount(map);
    // The result is the share really reached, not the share asked for.
    EXPECT_DOUBLE_EQ(reached, double(left) / double(loaded));
    EXPECT_LE(left, loaded / 4);
    // Together with the check above, this accepts 396 to 400 triangles.
    EXPECT_GE(left + 4, loaded / 4) << "stops as soon as the target is reached";
    ASSERT_EQ(map.size(), 1u);
    const SZKLGZkgGeoTrangle& result = map.begin()->second.trangleMap.at(0);
    EXPECT_TRUE(isClosed(result));
    // Vertices may leave the surface a little when edges are merged; 0.05 is a sixth of the tube
    // radius.
    for (const CZKIMPosition& p : result.positions)
        EXPECT_LT(ZKSmartTool::testmeshes::TorusDistance(p.GetX(), p.GetY(), p.GetZ(), 1, 0.3), 0.05);
}

TEST(DealSimpMatMapTest, FullFractionRebuildsAndWelds)
{
    SZKLGZkgGeoTrangle quad;
    // The two triangles share no index: corners 0 and 3 coincide, as do 2 and 4, which leaves four
    // distinct places. The 5e-8 in the last corner puts it slightly off the plane.
    quad.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 5e-8}};
    quad.indices = {0, 1, 2, 3, 4, 5};
    quad.normals.assign(6, {0, 0, 1});
    quad.materialIds.assign(6, 3);
    MatMap map;
    map[SZKTLMat()].AddGeoTrangle(quad);
    map[SZKTLMat()].stepLine.points = {{0, 0, 0}, {1, 0, 0}};
    // With a fraction of 1.0 no triangle has to go, yet the map is still rebuilt, which welds
    // vertices and drops normals, material ids and step lines.
    EXPECT_DOUBLE_EQ(CZKTLGeoTool::DealSimpMatMap(map, 1.0), 1.0);
    const auto& batch = map.begin()->second;
    ASSERT_EQ(batch.trangleMap.size(), 1u);
    const SZKLGZkgGeoTrangle& set = batch.trangleMap.begin()->second;
    EXPECT_EQ(batch.trangleMap.begin()->first, 0);
    EXPECT_EQ(set.positions.size(), 4u) << "welded";
    EXPECT_EQ(set.indices.size(), 6u);
    EXPECT_TRUE(set.normals.empty());
    EXPECT_TRUE(set.materialIds.empty());
    EXPECT_TRUE(batch.stepLine.points.empty());
}

TEST(DealSimpMatMapTest, LosslessPassKeepsBordersAndUvs)
{
    MatMap map;
    SZKTLMat textured, plain;
    // The name alone makes this a second key, so the two grids stay in separate batches.
    plain.name = L"plain";
    map[textured].AddGeoTrangle(flatGrid(6));
    SZKLGZkgGeoTrangle grid = flatGrid(6);
    grid.uvs.clear();
    // Shifts this grid to x = 10 to 16, clear of the other one at 0 to 6, so the two have no
    // position in common.
    for (CZKIMPosition& p : grid.positions)
        p.SetX(p.GetX() + 10);
    map[plain].AddGeoTrangle(grid);

    // A target of 0.0 can't be met; the run is expected to stop once only vertices that matter to
    // the shape remain.
    const double reached = CZKTLGeoTool::DealSimpMatMap(map, 0.0);
    EXPECT_LT(reached, 1.0);
    ASSERT_EQ(map.size(), 2u);
    const SZKLGZkgGeoTrangle& withUvs = map.at(textured).trangleMap.at(SZKLGZkgGeoTrangle::kUvs);
    // Must hold before the loop, which indexes both arrays with one counter.
    ASSERT_EQ(withUvs.uvs.size(), withUvs.positions.size());
    for (std::size_t i = 0; i < withUvs.positions.size(); ++i) {
        EXPECT_NEAR(withUvs.uvs[i].u, withUvs.positions[i].GetX(), 1e-9) << "uvs interpolated at the new position";
        EXPECT_NEAR(withUvs.uvs[i].v, withUvs.positions[i].GetY(), 1e-9);
    }
    for (double corner : {0.0, 6.0}) {
        const bool kept = std::any_of(withUvs.positions.begin(), withUvs.positions.end(),
                                      [&](const CZKIMPosition& p) { return p == CZKIMPosition(corner, corner, 0); });
        EXPECT_TRUE(kept) << "border vertices keep their positions";
    }
    // The 6 x 6 square keeps its area exactly: a hole or a cut corner would lower the sum and
    // overlapping triangles would raise it.
    EXPECT_DOUBLE_EQ(CZKTLGeoTool::GetGeoTrangleArea(withUvs), 36.0);
    const auto& plainSets = map.at(plain).trangleMap;
    ASSERT_EQ(plainSets.size(), 1u);
    EXPECT_TRUE(plainSets.begin()->second.uvs.empty()) << "a material without uvs gets none back";
}

TEST(DealSimpMatMapTest, TriangleTakesBatchIdOfItsFirstCorner)
{
    SZKLGZkgGeoTrangle set;
    set.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    set.indices = {0, 1, 2};
    set.batchIds = {5, 6, 7};
    MatMap map;
    map[SZKTLMat()].AddGeoTrangle(set);
    // A fraction above 1 also rebuilds, so even this single triangle passes through. The ids 5, 6,
    // 7 come back as 5, 5, 5.
    CZKTLGeoTool::DealSimpMatMap(map, 2.0);
    const SZKLGZkgGeoTrangle& result = map.begin()->second.trangleMap.at(SZKLGZkgGeoTrangle::kBatchIds);
    EXPECT_EQ(result.batchIds, std::vector<std::int32_t>(3, 5));
}

}  // namespace
