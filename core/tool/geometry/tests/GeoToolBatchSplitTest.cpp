/*
 * Checks that the CZKTLGeoTool splitters cut triangle batches and maps of batches into limited
 * pieces without losing, repeating or altering a triangle. The helpers grid and lines build inputs
 * whose vertices can be told apart, and collectTriangles turns a batch into a multiset of triangle
 * values that does not depend on vertex numbering. A test collects that multiset from the input
 * and again from the pieces, then compares the two. Other tests pin exact results on small inputs,
 * where the expected counts can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/tests/GeoToolTestSupport.h"

namespace {

using namespace geotooltest;
using ZKSmartPyramid::MatMap;
using ZKSmartPyramid::SurfaceMap;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartPyramid::SZKTLStepLine;
using ZKSmartPyramid::SZKTLSurfaceIndex;
using ZKSmartPyramid::SZKTLTrangleGether;

// A grid of cells x cells quads (two triangles each) with uvs, batch ids and edge flags.
SZKLGZkgGeoTrangle grid(int cells, double z = 0.0)
{
    // Corners are shared between quads, so grid(2) has 9 vertices for 8 triangles. A split must
    // therefore duplicate the vertices along a cut.
    SZKLGZkgGeoTrangle set;
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x) {
            set.positions.emplace_back(x, y, z);
            set.uvs.push_back({double(x), double(y)});
            // The id encodes the grid position, for example 203 for x = 3, y = 2, and is unique
            // while x stays below 100.
            set.batchIds.push_back(y * 100 + x);
        }
    const int row = cells + 1;
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            const int a = y * row + x;
            set.indices.insert(set.indices.end(), {a, a + 1, a + row + 1, a, a + row + 1, a + row});
        }
    // Flags cycle 0, 1, 2 over the corners of a triangle, so a flag that ends up on the wrong
    // corner changes the triangle's key.
    for (std::size_t i = 0; i < set.indices.size(); ++i)
        set.edgeFlags.push_back(static_cast<std::uint8_t>(i % 3));
    return set;
}

// Each segment has two points of its own, both carrying the segment number as id, so points and
// batchIds stay the same length: 2 * segments.
SZKTLStepLine lines(int segments)
{
    SZKTLStepLine line;
    for (int s = 0; s < segments; ++s) {
        line.points.emplace_back(s, 0, 0);
        line.points.emplace_back(s, 1, 0);
        line.batchIds.insert(line.batchIds.end(), {s, s});
    }
    return line;
}

using TriangleKey = std::array<std::tuple<double, double, double, double, int, int>, 3>;

// Every triangle with its per-vertex values and edge flags; the multiset of a batch.
void collectTriangles(const SZKLGZkgGeoTrangle& set, std::multiset<TriangleKey>& out)
{
    // An attribute counts as present only if its array matches the vertex count, or the index
    // count for edge flags. Otherwise its slot holds -1, so a piece that loses an attribute no
    // longer matches the input.
    const bool uvs = set.uvs.size() == set.positions.size();
    const bool ids = set.batchIds.size() == set.positions.size();
    for (std::size_t t = 0; t + 2 < set.indices.size(); t += 3) {
        TriangleKey key;
        for (int k = 0; k < 3; ++k) {
            const int v = set.indices[t + k];
            // The checked access throws on an index outside the piece's own vertices, which would
            // mean the piece was renumbered wrongly.
            const auto& p = set.positions.at(v);
            key[k] = {p.GetX(), p.GetY(), p.GetZ(), uvs ? set.uvs[v].u : -1, ids ? set.batchIds[v] : -1,
                      set.edgeFlags.size() == set.indices.size() ? set.edgeFlags[t + k] : -1};
        }
        out.insert(key);
    }
}

void collectTriangles(const SZKTLTrangleGether& gether, std::multiset<TriangleKey>& out)
{
    for (const auto& entry : gether.trangleMap)
        collectTriangles(entry.second, out);
}

std::size_t vertexCount(const SZKTLTrangleGether& gether)
{
    std::size_t n = 0;
    for (const auto& entry : gether.trangleMap)
        n += entry.second.positions.size();
    return n;
}

std::size_t triangleCount(const SZKTLTrangleGether& gether)
{
    std::size_t n = 0;
    for (const auto& entry : gether.trangleMap)
        n += entry.second.indices.size() / 3;
    return n;
}

TEST(GeoToolBatchSplit, TriangleWeight)
{
    SZKLGZkgGeoTrangle set;
    set.positions.resize(4);
    set.normals.resize(4);
    set.uvs.resize(4);
    set.indices = {0, 1, 2, 0, 2, 3};
    // 4 vertices with 3 position, 3 normal and 2 uv numbers each give 32, and 6 indices make 38.
    EXPECT_EQ(CZKTLGeoTool::GetTriWeight(set), 38);
    MatMap map;
    map[SZKTLMat()].AddGeoTrangle(set);
    map[SZKTLMat()].stepLine = lines(2);  // 4 points, 4 batch ids
    // The 4 line points add 3 numbers each, and their 4 batch ids add one each.
    EXPECT_EQ(CZKTLGeoTool::GetMatMapWeight(map), 38 + 12 + 4);
}

TEST(GeoToolBatchSplit, SmallOrEmptyBatchComesBackWhole)
{
    SZKTLTrangleGether small;
    small.AddGeoTrangle(grid(2));
    small.stepLine = lines(3);
    std::vector<SZKTLTrangleGether> out;
    CZKTLGeoTool::SplitTrangleGether(small, 100, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].trangleMap.at(small.trangleMap.begin()->first).indices, small.trangleMap.begin()->second.indices);
    EXPECT_EQ(out[0].stepLine.points, small.stepLine.points);
    EXPECT_EQ(out[0].stepLine.batchIds, small.stepLine.batchIds);

    out.clear();
    // An empty batch still yields one empty piece, whereas the map splitters below yield nothing
    // for an empty map.
    CZKTLGeoTool::SplitTrangleGether(SZKTLTrangleGether(), 10, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].IsEmpty());

    std::vector<MatMap> maps;
    CZKTLGeoTool::SplitTrangleGetherMatMap(MatMap(), 10, maps);
    CZKTLGeoTool::SplitTrangleMatMapBySize(MatMap(), 10, maps);
    EXPECT_TRUE(maps.empty());
}

TEST(GeoToolBatchSplit, BatchSplitKeepsEveryTriangleOnceWithinTheVertexLimit)
{
    SZKTLTrangleGether gether;
    gether.AddGeoTrangle(grid(9));
    // The second grid lies at z = 5 and has no uvs, so its triangles cannot be confused with those
    // of the first grid.
    SZKLGZkgGeoTrangle plain = grid(4, 5.0);
    plain.uvs.clear();
    gether.AddGeoTrangle(plain);
    gether.stepLine = lines(7);
    std::multiset<TriangleKey> expected;
    collectTriangles(gether, expected);

    // The limits run from 0, which isolates each triangle, to 1000, which is above the 125
    // vertices of the input.
    for (unsigned limit : {0u, 1u, 3u, 7u, 20u, 64u, 99u, 1000u}) {
        SCOPED_TRACE(limit);
        std::vector<SZKTLTrangleGether> out;
        CZKTLGeoTool::SplitTrangleGether(gether, limit, out);
        std::multiset<TriangleKey> actual;
        std::size_t points = 0;
        for (const auto& piece : out) {
            collectTriangles(piece, actual);
            // The limit may be overrun by the last item taken: a triangle brings up to 3 new
            // vertices, a segment 2 points.
            EXPECT_LE(vertexCount(piece), limit + 3);
            EXPECT_LE(piece.stepLine.points.size(), limit + 2);
            EXPECT_EQ(piece.stepLine.batchIds.size(), piece.stepLine.points.size());
            points += piece.stepLine.points.size();
            // The map key must still describe the attributes its set holds after the split.
            for (const auto& entry : piece.trangleMap)
                EXPECT_EQ(entry.first, entry.second.GetAttrFlag());
        }
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(points, gether.stepLine.points.size());
        if (limit == 0) {
            // 162 + 32 triangles and 7 segments each get a piece, and an empty piece closes the
            // list: 202 in all.
            EXPECT_EQ(out.size(), expected.size() + 7 + 1);
            EXPECT_TRUE(out.back().IsEmpty());
        }
    }
}

TEST(GeoToolBatchSplit, PiecesDropUnusedVerticesAndKeepIdOrder)
{
    SZKLGZkgGeoTrangle set;
    set.positions = {{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}};
    // Vertices 1 and 5 are not used by either triangle.
    set.indices = {4, 2, 3, 0, 2, 3};
    SZKTLTrangleGether gether;
    gether.AddGeoTrangle(set);
    std::vector<SZKTLTrangleGether> out;
    // One triangle already brings 3 vertices, over the limit of 2, so each triangle gets its own
    // piece and an empty one follows.
    CZKTLGeoTool::SplitTrangleGether(gether, 2, out);
    ASSERT_EQ(out.size(), 3u);
    const auto& first = out[0].trangleMap.at(0);
    EXPECT_EQ(first.positions, (std::vector<CZKIMPosition>{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
    // The used ids 4, 2, 3 are sorted to 2, 3, 4 and numbered 0, 1, 2, so the corner order 4, 2, 3
    // becomes 2, 0, 1.
    EXPECT_EQ(first.indices, (std::vector<std::int32_t>{2, 0, 1}));
    const auto& second = out[1].trangleMap.at(0);
    EXPECT_EQ(second.positions, (std::vector<CZKIMPosition>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_TRUE(out[2].IsEmpty());
}

TEST(GeoToolBatchSplit, MapSplitCountsTrianglesAcrossEntries)
{
    MatMap map;
    SZKTLMat a, b, c;
    a.name = L"a";
    b.name = L"b";
    c.name = L"c";
    map[a].AddGeoTrangle(grid(2));  // 8 triangles
    map[b].AddGeoTrangle(grid(1));  // 2 triangles: joins a's map
    map[b].stepLine = lines(2);     // segments do not raise the count
    map[c].AddGeoTrangle(grid(2));  // 8 more: the count reaches the limit inside c
    std::vector<MatMap> out;
    CZKTLGeoTool::SplitTrangleGetherMatMap(map, 12, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].size(), 3u);
    EXPECT_EQ(triangleCount(out[0].at(a)) + triangleCount(out[0].at(b)), 10u);
    EXPECT_EQ(triangleCount(out[0].at(c)), 3u);  // one over the remaining budget of 2
    EXPECT_EQ(triangleCount(out[1].at(c)), 5u);
    EXPECT_EQ(out[0].at(b).stepLine.points.size(), 4u);

    // A segment past the budget closes the piece and restarts the count: c opens a new map.
    map[b].stepLine = lines(3);
    out.clear();
    CZKTLGeoTool::SplitTrangleGetherMatMap(map, 12, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].count(c), 0u);
    // Had the count gone on from 10, c would have been cut after 3 triangles as before.
    EXPECT_EQ(triangleCount(out[1].at(c)), 8u);
}

// Runs either splitter over several limits and compares the pieces with the input. The map must
// hold exactly 5 segments in total, because the point count below is fixed at 10.
template <typename Map>
void checkMapSplit(const Map& map, bool byWeight)
{
    std::multiset<TriangleKey> expected;
    for (const auto& entry : map)
        collectTriangles(entry.second, expected);
    for (unsigned limit : {0u, 5u, 50u, 400u, 100000u}) {
        SCOPED_TRACE(limit);
        std::vector<Map> out;
        if (byWeight)
            CZKTLGeoTool::SplitTrangleMatMapBySize(map, limit, out);
        else
            CZKTLGeoTool::SplitTrangleGetherMatMap(map, limit, out);
        std::multiset<TriangleKey> actual;
        std::size_t points = 0;
        for (const Map& piece : out) {
            std::size_t size = 0;
            for (const auto& [key, gether] : piece) {
                // A piece may only use keys of the input map, though one key can occur in several
                // pieces.
                EXPECT_EQ(map.count(key), 1u);
                collectTriangles(gether, actual);
                points += gether.stepLine.points.size();
                if (!byWeight) {
                    size += triangleCount(gether);
                    continue;
                }
                // Only triangle sets are weighed here; the step lines are left out of the sum that
                // is held against the limit.
                for (const auto& layout : gether.trangleMap)
                    size += static_cast<std::size_t>(CZKTLGeoTool::GetTriWeight(layout.second));
            }
            // Over by one triangle at most: 3 new vertices of weight 6, plus 3 indices.
            EXPECT_LE(size, limit + (byWeight ? 21 : 1));
        }
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(points, 2u * 5u);
        if (limit == 100000u) {
            EXPECT_EQ(out.size(), 1u);
        }
    }
}

TEST(GeoToolBatchSplit, MapSplittersKeepEveryTriangleOnceWithinTheLimit)
{
    MatMap mats;
    SZKTLMat red, blue;
    red.name = L"red";
    blue.name = L"blue";
    mats[red].AddGeoTrangle(grid(6));
    mats[red].stepLine = lines(5);
    mats[blue].AddGeoTrangle(grid(3, 1.0));
    checkMapSplit(mats, false);
    checkMapSplit(mats, true);

    SurfaceMap surfaces;
    SZKTLSurfaceIndex near, far;
    far.minVisibleDistance = 100.0;
    surfaces[near].AddGeoTrangle(grid(5));
    // The 32 triangles of this grid equal ones in the 5 x 5 grid, so their keys occur twice. A
    // plain set would hide the loss of one copy.
    surfaces[far].AddGeoTrangle(grid(4));
    surfaces[far].stepLine = lines(5);
    checkMapSplit(surfaces, false);
    checkMapSplit(surfaces, true);
}

TEST(GeoToolBatchSplit, TrianglesNamingMissingVerticesAreDropped)
{
    SZKTLTrangleGether gether;
    SZKLGZkgGeoTrangle set = grid(1);
    // The grid has vertices 0 to 3, so 99 and -1 lie past either end, and each spoils one added
    // triangle.
    set.indices.insert(set.indices.end(), {0, 1, 99, -1, 0, 1});
    gether.trangleMap[set.GetAttrFlag()] = set;
    std::vector<SZKTLTrangleGether> out;
    // The limit of 1 is below the 4 vertices, so the batch is really split instead of being handed
    // back whole.
    CZKTLGeoTool::SplitTrangleGether(gether, 1, out);
    std::size_t triangles = 0;
    for (const auto& piece : out)
        triangles += triangleCount(piece);
    EXPECT_EQ(triangles, 2u);
}

}  // namespace
