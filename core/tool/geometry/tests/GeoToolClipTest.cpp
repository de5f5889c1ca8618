/*
 * Runs the clipping functions of CZKTLGeoTool on small hand-made triangles and lines, first
 * against a box from (0, 0, 0) to (1, 1, 1), then against a footprint ring that works in plan,
 * whatever the height. The tool changes its argument in place, so a test that compares areas
 * measures before it clips. The helper triangle() sets the texture coordinates equal to x and y,
 * which lets expectUvsFollowPositions() check the vertices a cut adds without a table of expected
 * values. The footprint functions also return a bool, which tells whether the clip could run, not
 * whether anything is left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/tool/geometry/CZKTLGeoTool.h"

namespace {

using namespace ZKSmartPyramid;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

const CZKIMBoundingBox kUnitBox(CZKIMPosition(0, 0, 0), CZKIMPosition(1, 1, 1));

// One triangle with uvs equal to its x and y, material ids and batch ids.
SZKLGZkgGeoTrangle triangle(const CZKIMPosition& a, const CZKIMPosition& b, const CZKIMPosition& c)
{
    SZKLGZkgGeoTrangle set;
    set.positions = {a, b, c};
    set.indices = {0, 1, 2};
    // A coordinate linear in x and y stays equal to x and y under linear interpolation, so a new
    // vertex on a cut edge must satisfy the same rule as the corners.
    for (const CZKIMPosition& p : set.positions)
        set.uvs.push_back({p.GetX(), p.GetY()});
    // The normals point along +z whatever plane the corners span; a test that depends on them
    // overwrites them.
    set.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    set.batchIds = {7, 8, 9};
    // Filled so that a test can tell a completed clip, which leaves this array empty, from a
    // refused one, which leaves three entries.
    set.materialIds = {1, 1, 1};
    return set;
}

// The texture coordinates follow x and y wherever the clip puts a vertex.
void expectUvsFollowPositions(const SZKLGZkgGeoTrangle& set)
{
    // The assert guards the indexing below. It leaves this helper only, so the calling test still
    // runs its remaining checks.
    ASSERT_EQ(set.uvs.size(), set.positions.size());
    for (std::size_t i = 0; i < set.positions.size(); ++i) {
        EXPECT_NEAR(set.uvs[i].u, set.positions[i].GetX(), 1e-9);
        EXPECT_NEAR(set.uvs[i].v, set.positions[i].GetY(), 1e-9);
    }
}

std::vector<CZKIMPosition> square(double low, double high)
{
    // Counter-clockwise seen from above, with the first corner not repeated at the end.
    return {{low, low, 0}, {high, low, 0}, {high, high, 0}, {low, high, 0}};
}

// One triangle for the box clip with the counts expected afterwards. The name is more than a
// label: the test searches it to decide whether the area is compared.
struct BoxCase
{
    const char* name;
    CZKIMPosition a, b, c;
    std::size_t triangles;
    std::size_t positions;
};

TEST(ClipGeoTrangleTest, BoxCases)
{
    // With one corner outside, two corners stay and the cut adds two, giving a quad: two triangles
    // over 4 shared positions, not 6. With two corners outside, one stays and two are added, so a
    // single triangle with 3 positions is left. The last case lies 5e-10 outside the box and must
    // survive as it is, since that is within the tolerance.
    const BoxCase cases[] = {
        {"inside", {0.1, 0.1, 0.5}, {0.9, 0.1, 0.5}, {0.1, 0.9, 0.5}, 1, 3},
        {"outside", {2, 2, 0.5}, {3, 2, 0.5}, {2, 3, 0.5}, 0, 0},
        {"one corner beyond high x", {0.2, 0.2, 0.5}, {1.5, 0.3, 0.5}, {0.2, 0.8, 0.5}, 2, 4},
        {"one corner beyond low x", {0.8, 0.2, 0.5}, {-0.5, 0.3, 0.5}, {0.8, 0.8, 0.5}, 2, 4},
        {"one corner beyond high y", {0.2, 0.2, 0.5}, {0.8, 0.2, 0.5}, {0.5, 1.5, 0.5}, 2, 4},
        {"one corner beyond low y", {0.2, 0.8, 0.5}, {0.5, -0.5, 0.5}, {0.8, 0.8, 0.5}, 2, 4},
        {"one corner beyond high z", {0.2, 0.5, 0.2}, {0.8, 0.5, 0.2}, {0.5, 0.5, 1.5}, 2, 4},
        {"one corner beyond low z", {0.2, 0.5, 0.8}, {0.5, 0.5, -0.5}, {0.8, 0.5, 0.8}, 2, 4},
        {"two corners beyond high x", {0.5, 0.2, 0.5}, {1.5, 0.3, 0.5}, {1.5, 0.8, 0.5}, 1, 3},
        {"on a face", {0, 0.1, 0.1}, {0, 0.9, 0.1}, {0, 0.1, 0.9}, 1, 3},
        {"5e-10 beyond a face", {-5e-10, 0.1, 0.1}, {-5e-10, 0.9, 0.1}, {-5e-10, 0.1, 0.9}, 1, 3},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        SZKLGZkgGeoTrangle set = triangle(c.a, c.b, c.c);
        // Taken before the clip, which overwrites the set.
        const double area = CZKTLGeoTool::GetGeoTrangleArea(set);
        CZKTLGeoTool::ClipGeoTrangle(set, kUnitBox);
        EXPECT_EQ(set.indices.size(), 3 * c.triangles);
        EXPECT_EQ(set.positions.size(), c.positions);
        EXPECT_TRUE(set.materialIds.empty());
        // The 1e-9 slack lets the 5e-10 case pass, as its vertices keep their place slightly
        // outside.
        for (const CZKIMPosition& p : set.positions) {
            EXPECT_GE(p.GetX(), -1e-9);
            EXPECT_LE(p.GetX(), 1 + 1e-9);
            EXPECT_GE(p.GetZ(), -1e-9);
        }
        expectUvsFollowPositions(set);
        EXPECT_EQ(set.batchIds.size(), set.positions.size());
        // Three positions also occur for "two corners beyond high x". There (0.5, 0.2, 0.5) is the
        // one corner kept, so it has to come first in the result, ahead of the two cut points.
        if (c.positions == 3) {
            EXPECT_EQ(set.positions.front(), c.a) << "surviving vertices are not moved";
        }
        // Skips the cases where the clip takes something away, found by the word "beyond" in the
        // name. A new case that loses area needs that word too, or this comparison fails.
        if (c.triangles > 0 && std::string(c.name).find("beyond") == std::string::npos) {
            EXPECT_DOUBLE_EQ(CZKTLGeoTool::GetGeoTrangleArea(set), area);
        }
    }
}

TEST(ClipGeoTrangleTest, BoxClipKeepsEdgeFlagsAndRecomputesOutlineCodes)
{
    SZKLGZkgGeoTrangle set = triangle({0.2, 0.2, 0.5}, {1.5, 0.2, 0.5}, {0.2, 0.8, 0.5});
    // The flags must exist before the clip, because the clip carries on what it finds and adds
    // none to a bare set, as the second half of the test shows.
    CZKTLGeoTool::FormTriangleEdge(set, true);
    ASSERT_EQ(set.outlineCoords.size(), set.positions.size());
    CZKTLGeoTool::ClipGeoTrangle(set, kUnitBox);
    // The cut at x = 1 leaves a quad, stored as two triangles.
    ASSERT_EQ(set.indices.size(), 6u);
    ASSERT_EQ(set.edgeFlags.size(), set.indices.size());
    EXPECT_EQ(set.outlineCoords.size(), set.positions.size()) << "outline codes recomputed";
    // The flags are 0 or 1, so their sum counts the marked edges. The quad has the corners (0.2,
    // 0.2), (1, 0.2), (1, about 0.43) and (0.2, 0.8). Three of its sides lie on original edges;
    // the side on x = 1 and the diagonal, which both triangles have, must stay unmarked.
    int flagged = 0;
    for (std::uint8_t f : set.edgeFlags)
        flagged += f;
    EXPECT_EQ(flagged, 3) << "the parts of the three original edges, not the cut and not the diagonal";

    SZKLGZkgGeoTrangle plain = triangle({0.2, 0.2, 0.5}, {1.5, 0.2, 0.5}, {0.2, 0.8, 0.5});
    CZKTLGeoTool::ClipGeoTrangle(plain, kUnitBox);
    EXPECT_TRUE(plain.outlineCoords.empty());
    EXPECT_TRUE(plain.edgeFlags.empty());
}

TEST(ClipGeoTrangleTest, CountsAreaAndMatMap)
{
    // Both triangles come closest to the box with one corner, 5e-9 and 2e-8 beyond the face x = 1.
    // The first still counts as touching and the second does not, which pins the tolerance between
    // the two distances.
    SZKLGZkgGeoTrangle near = triangle({1 + 5e-9, 0.1, 0.1}, {2, 0.1, 0.1}, {2, 0.9, 0.1});
    SZKLGZkgGeoTrangle away = triangle({1 + 2e-8, 0.1, 0.1}, {2, 0.1, 0.1}, {2, 0.9, 0.1});
    EXPECT_EQ(CZKTLGeoTool::GetNumTrangleInBox(near, kUnitBox), 1);
    EXPECT_EQ(CZKTLGeoTool::GetNumTrangleInBox(away, kUnitBox), 0);
    // Legs of 2 and 3 at a right angle give 2 * 3 / 2 = 3.
    EXPECT_DOUBLE_EQ(CZKTLGeoTool::GetGeoTrangleArea(triangle({0, 0, 0}, {2, 0, 0}, {0, 3, 0})), 3.0);

    MatMap map;
    SZKTLMat inMat, outMat;
    // The name makes the two materials different keys; with equal members both triangles would
    // share one entry.
    outMat.name = L"out";
    map[inMat].AddGeoTrangle(triangle({0.1, 0.1, 0.5}, {0.9, 0.1, 0.5}, {0.1, 0.9, 0.5}));
    // The line runs inside the box and is still expected to be gone at the end: the clip of a
    // material map keeps triangles and empties the step lines.
    map[inMat].stepLine.points = {{0, 0, 0}, {1, 1, 1}};
    map[outMat].AddGeoTrangle(away);
    EXPECT_EQ(CZKTLGeoTool::GetNumTrangleInBoxMatMap(map, kUnitBox), 1);
    CZKTLGeoTool::ClipMatMap(map, kUnitBox);
    // The entry whose triangle lies outside is erased, not kept with empty geometry.
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->first.name, L"");
    EXPECT_TRUE(map.begin()->second.stepLine.points.empty());
}

TEST(ClipGeoTrangleTest, StepLineByBoxListsEveryEdgeOnce)
{
    SZKTLStepLine line;
    // A default-constructed box has no extent to draw, so the line stays empty and can be reused
    // below.
    CZKTLGeoTool::GetStepLineByBox(CZKIMBoundingBox(), line);
    EXPECT_TRUE(line.points.empty());
    CZKTLGeoTool::GetStepLineByBox(kUnitBox, line);
    // Two points for each of the 12 edges of a box, stored as separate pairs and not as a running
    // line.
    ASSERT_EQ(line.points.size(), 24u);
    std::set<std::pair<CZKIMPosition, CZKIMPosition>> edges;
    for (std::size_t i = 0; i < 24; i += 2) {
        const auto& a = line.points[i];
        const auto& b = line.points[i + 1];
        EXPECT_DOUBLE_EQ(a.DistToPt(b), 1.0);
        // Sorting the two ends makes an edge equal to its reverse, so an edge listed twice in
        // opposite directions would leave fewer than 12 entries in the set.
        edges.insert(std::minmax(a, b));
    }
    EXPECT_EQ(edges.size(), 12u);
}

TEST(ClipByFootprintTest, FlatTriangles)
{
    // The triangle lies at z = 5 and the footprint at z = 0; the height plays no part in the test
    // for inside.
    SZKLGZkgGeoTrangle inside = triangle({1, 1, 5}, {2, 1, 5}, {1, 2, 5});
    ASSERT_TRUE(CZKTLGeoTool::ClipGeoTrangleByBorderInfo(inside, square(0, 4)));
    EXPECT_EQ(inside.positions.size(), 3u) << "exact corner matches keep the own vertices";
    EXPECT_EQ(inside.indices.size(), 3u);
    EXPECT_TRUE(inside.materialIds.empty());

    // Seen from below: the clip still works on the counter-clockwise ring.
    SZKLGZkgGeoTrangle half = triangle({-2, 0, 0}, {0, 2, 2}, {2, 0, 4});
    // The corners lie in the plane z = x + 2 and are symmetric about x = 0. The footprint covers x
    // from -5 to 0, so exactly half the area is left.
    const double area = CZKTLGeoTool::GetGeoTrangleArea(half);
    ASSERT_TRUE(CZKTLGeoTool::ClipGeoTrangleByBorderInfo(half, {{-5, 0, 0}, {0, 0, 0}, {0, 5, 0}, {-5, 5, 0}}));
    EXPECT_NEAR(CZKTLGeoTool::GetGeoTrangleArea(half), area / 2, 1e-9);
    expectUvsFollowPositions(half);
    for (const CZKIMPosition& p : half.positions)
        EXPECT_NEAR(p.GetZ(), p.GetX() + 2, 1e-9) << "new vertices lie in the triangle's plane";

    // Nothing left is still a success: the call returns true and the arrays are empty.
    SZKLGZkgGeoTrangle outside = triangle({10, 10, 0}, {11, 10, 0}, {10, 11, 0});
    ASSERT_TRUE(CZKTLGeoTool::ClipGeoTrangleByBorderInfo(outside, square(0, 4)));
    EXPECT_TRUE(outside.positions.empty());
    EXPECT_TRUE(outside.indices.empty());
}

TEST(ClipByFootprintTest, WallTriangleHalfOverTheFootprint)
{
    // The wall stands in the plane y = 1 and shrinks to a line in plan, so it has no plan area to
    // clip. Its full area is 2 * 2 / 2 = 2; the part with x below 0 is a triangle of 1 * 1 / 2 =
    // 0.5, which leaves 1.5.
    SZKLGZkgGeoTrangle wall = triangle({-1, 1, 0}, {1, 1, 0}, {1, 1, 2});
    // The edge from the first to the third corner crosses x = 0 at its middle, where the plain
    // average of these opposite normals is zero.
    wall.normals = {{0, -1, 0}, {0, -1, 0}, {0, 1, 0}};
    ASSERT_TRUE(CZKTLGeoTool::ClipGeoTrangleByBorderInfo(wall, square(0, 4)));
    ASSERT_FALSE(wall.indices.empty());
    for (const CZKIMPosition& p : wall.positions)
        EXPECT_GE(p.GetX(), -1e-9);
    EXPECT_EQ(wall.normals.size(), wall.positions.size());
    EXPECT_DOUBLE_EQ(CZKTLGeoTool::GetGeoTrangleArea(wall), 1.5) << "the part over x >= 0 of the wall";
}

TEST(ClipByFootprintTest, SelfIntersectingFootprintFailsAndLeavesInput)
{
    // The edges (0, 0)-(2, 2) and (2, 0)-(0, 2) cross at (1, 1), so the ring has no clear inside.
    const std::vector<CZKIMPosition> bowtie = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
    SZKLGZkgGeoTrangle set = triangle({0.5, 0.5, 0}, {1.5, 0.5, 0}, {0.5, 1.5, 0});
    EXPECT_FALSE(CZKTLGeoTool::ClipGeoTrangleByBorderInfo(set, bowtie));
    EXPECT_EQ(set.positions.size(), 3u);
    // A completed clip would have emptied the material ids, so three entries show that the refusal
    // came before any change.
    EXPECT_EQ(set.materialIds.size(), 3u);

    SZKTLStepLine line;
    line.points = {{0, 1, 0}, {2, 1, 0}};
    EXPECT_FALSE(CZKTLGeoTool::ClipStepLineByBorderInfo(line, bowtie));
    EXPECT_EQ(line.points.size(), 2u);
}

TEST(ClipByFootprintTest, StepLineCases)
{
    // A segment with the points expected after the clip; an empty list means that nothing is left.
    struct Case
    {
        const char* name;
        CZKIMPosition a, b;
        std::vector<CZKIMPosition> expected;
    };
    // Heights follow the segment. From (-2, 1, 0) to (2, 1, 4) z is x + 2, so the cut at x = 0
    // gets z = 2. From (1, -2, 0) to (1, 6, 8) z is y + 2, giving 2 at y = 0 and 6 at y = 4. The
    // vertical segments are single points in plan and are kept whole or dropped whole.
    const Case cases[] = {
        {"inside", {1, 1, 3}, {2, 3, 5}, {{1, 1, 3}, {2, 3, 5}}},
        {"outside", {5, 5, 0}, {6, 6, 0}, {}},
        {"crossing along x", {-2, 1, 0}, {2, 1, 4}, {{0, 1, 2}, {2, 1, 4}}},
        {"parallel to y, crossing", {1, -2, 0}, {1, 6, 8}, {{1, 0, 2}, {1, 4, 6}}},
        {"vertical inside", {1, 1, 0}, {1, 1, 9}, {{1, 1, 0}, {1, 1, 9}}},
        {"vertical outside", {9, 1, 0}, {9, 1, 9}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SZKTLStepLine line;
        line.points = {c.a, c.b};
        // The two ends differ on purpose: the result must carry the id of the segment's first
        // point, 3, at both of its points.
        line.batchIds = {3, 4};
        ASSERT_TRUE(CZKTLGeoTool::ClipStepLineByBorderInfo(line, square(0, 4)));
        ASSERT_EQ(line.points.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_TRUE(line.points[i].IsEqual(c.expected[i], 1e-9)) << i;
        EXPECT_EQ(line.batchIds, std::vector<std::int32_t>(c.expected.size(), 3));
        EXPECT_TRUE(line.materialIds.empty());
    }
}

TEST(ClipByFootprintTest, SegmentGrazingANotchTipStaysWhole)
{
    // The segment meets the boundary only at the notch tip (2, 2) and otherwise runs inside.
    const std::vector<CZKIMPosition> notched = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 2, 0}, {0, 4, 0}};
    SZKTLStepLine line;
    line.points = {{1, 2, 0}, {3, 2, 1}};
    ASSERT_TRUE(CZKTLGeoTool::ClipStepLineByBorderInfo(line, notched));
    // The number of points is left open; the checks below fix the two ends.
    ASSERT_FALSE(line.points.empty());
    EXPECT_TRUE(line.points.front().IsEqual(CZKIMPosition(1, 2, 0), 1e-9));
    EXPECT_TRUE(line.points.back().IsEqual(CZKIMPosition(3, 2, 1), 1e-9));
}

}  // namespace
