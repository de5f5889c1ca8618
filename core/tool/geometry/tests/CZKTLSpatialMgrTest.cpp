/*
 * Checks picking by ray in a CZKTLSpatialMgr filled with small squares and line segments. Geometry
 * is registered under a GUID, optionally moved, hidden from picking or placed several times as a
 * cluster, and then probed by rays pointing straight down. The tests look at which object and
 * placement is reported, with which vertices and ids, and at how replacing or removing geometry
 * resets its state. Search results go into records owned by the caller, and the line search adds
 * to the list it is given, so the tests clear that list between searches.
 */
#include <gtest/gtest.h>

#include "core/tool/geometry/CZKTLSpatialMgr.h"

namespace {

using namespace ZKSmartTool;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKIM::GeometryPrimitiveResource::translate_transf;
using ZKSmartFormat::SZKFTGuid;
using ZKSmartPyramid::SZKTLRelInclude;
using ZKSmartPyramid::SZKTLSurfaceIndex;
using ZKSmartPyramid::SZKTLTrangleGether;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

const CZKIMVector kDown(0, 0, -1);

// Any text will do as a key here, except that the cluster test relies on "none" standing for a
// placement without GUID.
SZKFTGuid guidOf(const std::wstring& text)
{
    SZKFTGuid guid;
    guid.SetText(text);
    return guid;
}

// A square of two triangles from (x, y, z) with side `size`, vertex ids `id`.
SZKLGZkgGeoTrangle square(double x, double y, double z, double size, std::int32_t id)
{
    SZKLGZkgGeoTrangle set;
    set.positions = {{x, y, z}, {x + size, y, z}, {x + size, y + size, z}, {x, y + size, z}};
    set.indices = {0, 1, 2, 0, 2, 3};
    // A negative id leaves the set without vertex ids, which the picks must report as an empty id
    // list.
    if (id >= 0)
        set.batchIds.assign(4, id);
    return set;
}

// Puts the whole set into a single batch under the default surface index.
CZKTLSpatialMgr::SurfaceMap batches(const SZKLGZkgGeoTrangle& set)
{
    SZKTLTrangleGether batch;
    batch.AddGeoTrangle(set);
    return {{SZKTLSurfaceIndex(), batch}};
}

CZKTLSpatialMgr::SurfaceMap lineBatches(const std::vector<CZKIMPosition>& points, std::int32_t id)
{
    SZKTLTrangleGether batch;
    batch.stepLine.points = points;
    if (id >= 0)
        batch.stepLine.batchIds.assign(points.size(), id);
    return {{SZKTLSurfaceIndex(), batch}};
}

// The ray starts at z = 50 and points down, so of two squares the one with the higher z is hit
// first.
bool pickAt(CZKTLSpatialMgr& mgr, double x, double y, SZKTLTrianglePickSel& pick)
{
    return mgr.SearchTriangleByRay(CZKIMPosition(x, y, 50), kDown, pick);
}

// Picks and changes on an unknown GUID fail quietly. The line search returns whether the list has
// records afterwards, so an entry put in beforehand makes it true without a hit.
TEST(SpatialMgrTest, EmptyManagerFindsNothing)
{
    CZKTLSpatialMgr mgr;
    SZKTLTrianglePickSel pick;
    EXPECT_FALSE(pickAt(mgr, 0, 0, pick));
    std::vector<SZKTLStepLinePickSel> lines;
    EXPECT_FALSE(mgr.SearchStepLineByRay(CZKIMPosition(0, 0, 50), kDown, lines, 0.1));
    lines.emplace_back();
    EXPECT_TRUE(mgr.SearchStepLineByRay(CZKIMPosition(0, 0, 50), kDown, lines, 0.1)) << "the caller's record counts";
    EXPECT_FALSE(mgr.SetTriangleGetherMatrix(guidOf(L"x"), {}));
    EXPECT_FALSE(mgr.IsSelectable(guidOf(L"x")));
}

TEST(SpatialMgrTest, PicksTheNearestSelectableTriangle)
{
    struct Case
    {
        const char* name;
        double size;  // small boxes are stored quantized, large ones as floats
    };
    for (const Case& c : {Case{"packed", 10.0}, Case{"float", 1000.0}}) {
        CZKTLSpatialMgr mgr;
        const SZKFTGuid low = guidOf(L"low"), high = guidOf(L"high");
        mgr.SetTriangleGether(low, batches(square(0, 0, 0, c.size, 7)));
        mgr.SetTriangleGether(high, batches(square(0, 0, 5, c.size, -1)));

        SZKTLTrianglePickSel pick;
        ASSERT_TRUE(pickAt(mgr, 1, 1, pick)) << c.name;
        EXPECT_EQ(pick.guid, high) << c.name;
        EXPECT_NEAR(pick.point.GetZ(), 5.0, 1e-3);
        EXPECT_TRUE(pick.trangle.batchIds.empty()) << "geometry without ids";
        EXPECT_EQ(pick.trangle.indices, (std::vector<std::int32_t>{0, 1, 2}));

        // Taking the upper square out of picking must let the ray through to the lower one, not
        // make the pick fail.
        mgr.SetSelectable(high, false);
        EXPECT_FALSE(mgr.IsSelectable(high));
        SZKTLTrianglePickSel lower;
        ASSERT_TRUE(pickAt(mgr, 1, 1, lower));
        EXPECT_EQ(lower.guid, low);
        EXPECT_EQ(lower.trangle.batchIds, (std::vector<std::int32_t>{7, 7, 7}));
        ASSERT_EQ(lower.trangle.positions.size(), 3u);
        // The ray at (1, 1) meets the diagonal shared by both triangles. The second vertex of
        // either has x equal to the size, so the check holds whichever of them is reported.
        EXPECT_NEAR(lower.trangle.positions[1].GetX(), c.size, 1e-3);

        SZKTLTrianglePickSel miss;
        EXPECT_FALSE(pickAt(mgr, -5, -5, miss));
        EXPECT_TRUE(miss.trangle.positions.empty()) << "a miss leaves the record untouched";
    }
}

// Sets of several batches are merged into one index per object: each set's
// vertex ids go with its own triangles, and normals play no part.
TEST(SpatialMgrTest, SeveralBatchesOfOneObjectAreIndexedTogether)
{
    CZKTLSpatialMgr mgr;
    const SZKFTGuid guid = guidOf(L"two");
    SZKLGZkgGeoTrangle lit = square(0, 0, 0, 10, 3);
    lit.normals.assign(4, CZKIMVector(0, 0, 1));
    SZKTLTrangleGether first, second;
    first.AddGeoTrangle(lit);
    second.AddGeoTrangle(square(50, 0, 2, 10, 4));
    SZKTLSurfaceIndex other;
    // The changed code makes this a different map key; with two equal keys the map would keep only
    // the first batch.
    other.code1 = 0;
    mgr.SetTriangleGether(guid, {{SZKTLSurfaceIndex(), first}, {other, second}});

    SZKTLTrianglePickSel near, far;
    ASSERT_TRUE(pickAt(mgr, 1, 1, near));
    ASSERT_TRUE(pickAt(mgr, 51, 1, far));
    EXPECT_EQ(near.guid, guid);
    EXPECT_EQ(far.guid, guid);
    EXPECT_EQ(near.trangle.batchIds, (std::vector<std::int32_t>{3, 3, 3}));
    EXPECT_EQ(far.trangle.batchIds, (std::vector<std::int32_t>{4, 4, 4}));
    EXPECT_NEAR(far.point.GetZ(), 2.0, 1e-3);
}

// Setting geometry again under a known GUID resets both its transform and its selectability, while
// other objects keep theirs.
TEST(SpatialMgrTest, TransformsAndSelectabilityGoWithTheGeometry)
{
    CZKTLSpatialMgr mgr;
    const SZKFTGuid a = guidOf(L"a"), b = guidOf(L"b");
    mgr.SetTriangleGether(a, batches(square(0, 0, 0, 10, 1)));
    mgr.SetTriangleGether(b, batches(square(50, 0, 0, 10, 2)));
    // Moves the square from x 0 to 10 over to 100 to 110, so the old spot must be empty.
    ASSERT_TRUE(mgr.SetTriangleGetherMatrix(a, translate_transf(CZKIMVector(100, 0, 0))));
    SZKTLTrianglePickSel pick;
    EXPECT_FALSE(pickAt(mgr, 1, 1, pick));
    ASSERT_TRUE(pickAt(mgr, 101, 1, pick));
    EXPECT_EQ(pick.guid, a);
    EXPECT_NEAR(pick.trangle.positions[0].GetX(), 100.0, 1e-3) << "vertices in world coordinates";

    mgr.SetSelectAll(false);
    mgr.SetTriangleGether(a, batches(square(0, 0, 0, 10, 1)));
    EXPECT_TRUE(mgr.IsSelectable(a)) << "new geometry starts selectable";
    EXPECT_FALSE(mgr.IsSelectable(b));
    SZKTLTrianglePickSel again;
    ASSERT_TRUE(pickAt(mgr, 1, 1, again)) << "new geometry starts untransformed";
    // The square of b is still there but was switched off by SetSelectAll, and only a was set
    // anew.
    EXPECT_FALSE(pickAt(mgr, 51, 1, pick));

    mgr.SetTriangleGether(b, {});
    EXPECT_TRUE(mgr.IsSelectable(b)) << "an entry without geometry";
    mgr.RemoveByGuid(a);
    SZKTLTrianglePickSel gone;
    EXPECT_FALSE(pickAt(mgr, 1, 1, gone));
    // After removal the GUID is unknown again, so a transform can no longer be set for it.
    EXPECT_FALSE(mgr.SetTriangleGetherMatrix(a, {}));
}

// One square of side 5 is placed at x = 10, 20 and 30. A triangle pick names the cluster in guid
// and the placement in instGuid; the geometry's own id 3 is not reported.
TEST(SpatialMgrTest, ClusterPlacementsReportTheirGuids)
{
    CZKTLSpatialMgr mgr;
    const SZKFTGuid cluster = guidOf(L"cluster");
    auto geometry = batches(square(0, 0, 0, 5, 3));
    geometry.begin()->second.stepLine.points = {{0, 0, 0}, {5, 0, 0}};
    mgr.SetClusterTriangleGether(cluster, geometry);

    std::vector<SZKTLRelInclude> includes(3);
    const wchar_t* names[] = {L"p0", L"none", L"p2"};
    for (int i = 0; i < 3; ++i) {
        includes[i].guid = guidOf(names[i]);
        includes[i].transf = translate_transf(CZKIMVector(10.0 * (i + 1), 0, 0));
    }
    mgr.SetClusterRelIncludeAry(cluster, includes);

    const std::pair<double, std::wstring> placements[] = {{11, L"p0"}, {21, L"none"}, {31, L"p2"}};
    for (const auto& [x, name] : placements) {
        SZKTLTrianglePickSel pick;
        ASSERT_TRUE(pickAt(mgr, x, 1, pick)) << x;
        EXPECT_EQ(pick.guid, cluster);
        EXPECT_EQ(pick.instGuid.text, name);
        EXPECT_TRUE(pick.trangle.batchIds.empty()) << "cluster ids are placement numbers";
    }

    std::vector<SZKTLStepLinePickSel> lines;
    // The segment along the square's lower edge runs from x = 10 to 15 in the first placement, so
    // the ray at x = 12, y = 0 passes right through it.
    ASSERT_TRUE(mgr.SearchStepLineByRay(CZKIMPosition(12, 0, 50), kDown, lines, 0.1));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].instStepLine.points.size(), 2u);
    EXPECT_EQ(lines[0].instGuids, std::vector<SZKFTGuid>{guidOf(L"p0")});
    lines.clear();
    EXPECT_FALSE(mgr.SearchStepLineByRay(CZKIMPosition(22, 0, 50), kDown, lines, 0.1))
        << "segments of a placement without GUID are dropped";

    // The same GUID moves its placement; "none" adds a new one each time.
    SZKTLRelInclude moved = includes[0];
    moved.transf = translate_transf(CZKIMVector(100, 0, 0));
    mgr.SetClusterRelInclude(cluster, moved);
    SZKTLTrianglePickSel pick;
    EXPECT_FALSE(pickAt(mgr, 11, 1, pick));
    // The placement p0 has gone from x = 10 to x = 100 instead of being added a second time.
    ASSERT_TRUE(pickAt(mgr, 101, 1, pick));
    EXPECT_EQ(pick.instGuid.text, L"p0");
    SZKTLRelInclude anonymous = includes[1];
    anonymous.transf = translate_transf(CZKIMVector(200, 0, 0));
    mgr.SetClusterRelInclude(cluster, anonymous);
    anonymous.transf = translate_transf(CZKIMVector(300, 0, 0));
    mgr.SetClusterRelInclude(cluster, anonymous);
    // Both anonymous placements must be found: the one at 300 did not replace the one at 200.
    SZKTLTrianglePickSel first, second;
    EXPECT_TRUE(pickAt(mgr, 201, 1, first));
    EXPECT_TRUE(pickAt(mgr, 301, 1, second));

    // New cluster geometry drops the placements; numbering starts again at 0.
    mgr.SetClusterTriangleGether(cluster, geometry);
    EXPECT_FALSE(pickAt(mgr, 31, 1, pick));
    // Only p2 is placed now. Reporting p2 and not p0 shows that no name of the earlier placements
    // has survived.
    mgr.SetClusterRelInclude(cluster, includes[2]);
    SZKTLTrianglePickSel fresh;
    ASSERT_TRUE(pickAt(mgr, 31, 1, fresh));
    EXPECT_EQ(fresh.instGuid.text, L"p2");
}

// Seen from above, the ray at (5, 0) touches the first line and passes the second at 0.05, so a
// tolerance of 0.1 finds both and 0.01 only the first. Segments with ids and without go to
// separate members of a record.
TEST(SpatialMgrTest, StepLinePickGroupsSegmentsPerObject)
{
    CZKTLSpatialMgr mgr;
    const SZKFTGuid withIds = guidOf(L"ids"), plain = guidOf(L"plain");
    mgr.SetTriangleGether(withIds, lineBatches({{0, 0, 0}, {10, 0, 0}}, 9));
    mgr.SetTriangleGether(plain, lineBatches({{0, 0.05, 1}, {10, 0.05, 1}}, -1));

    std::vector<SZKTLStepLinePickSel> lines;
    ASSERT_TRUE(mgr.SearchStepLineByRay(CZKIMPosition(5, 0, 50), kDown, lines, 0.1));
    ASSERT_EQ(lines.size(), 2u);
    // The order of the records is left open, so each is recognised by its GUID.
    for (const auto& record : lines) {
        if (record.guid == withIds) {
            EXPECT_EQ(record.idStepLine.points.size(), 2u);
            EXPECT_EQ(record.idStepLine.batchIds, (std::vector<std::int32_t>{9, 9}));
            EXPECT_TRUE(record.plainStepLine.points.empty());
        } else {
            EXPECT_EQ(record.guid, plain);
            EXPECT_EQ(record.plainStepLine.points.size(), 2u);
            EXPECT_TRUE(record.plainStepLine.batchIds.empty());
        }
    }
    lines.clear();
    ASSERT_TRUE(mgr.SearchStepLineByRay(CZKIMPosition(5, 0, 50), kDown, lines, 0.01));
    ASSERT_EQ(lines.size(), 1u) << "the plain line is 0.05 away";
    EXPECT_EQ(lines[0].guid, withIds);
}

// The tolerance of 0.5 is larger than the whole triangle, so all three edges are in reach and only
// the flags decide. A flag belongs to the edge that starts at its corner: the two marked edges
// give four points with the ids 4, 5 and 5, 6.
TEST(SpatialMgrTest, EdgeModeReportsOnlyFlaggedEdges)
{
    CZKTLSpatialMgr mgr;
    SZKLGZkgGeoTrangle set;
    set.positions = {{0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0}};
    set.indices = {0, 1, 2};
    set.batchIds = {4, 5, 6};
    set.edgeFlags = {1, 1, 0};  // edges 0-1 and 1-2 are marked
    const SZKFTGuid guid = guidOf(L"edges");
    mgr.SetTriangleGether(guid, batches(set));

    std::vector<SZKTLStepLinePickSel> lines;
    ASSERT_TRUE(mgr.SearchStepLineByRay(CZKIMPosition(0.03, 0.03, 50), kDown, lines, 0.5));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].guid, guid);
    EXPECT_EQ(lines[0].idStepLine.points.size(), 4u);
    EXPECT_EQ(lines[0].idStepLine.batchIds, (std::vector<std::int32_t>{4, 5, 5, 6}));
}

TEST(SpatialMgrTest, IgnoresCornersThatNameNoVertex)
{
    CZKTLSpatialMgr mgr;
    SZKLGZkgGeoTrangle set = square(0, 0, 0, 10, -1);
    // The square has vertices 0 to 3, so 9 and -3 name none; the added triangle must not spoil the
    // two good ones.
    set.indices.insert(set.indices.end(), {0, 9, -3});
    const SZKFTGuid guid = guidOf(L"bad");
    mgr.SetTriangleGether(guid, batches(set));
    SZKTLTrianglePickSel pick;
    ASSERT_TRUE(pickAt(mgr, 1, 1, pick));
    EXPECT_EQ(pick.guid, guid);
    mgr.RemoveAll();
    // RemoveAll forgets the GUID itself, and an unknown GUID is not selectable.
    EXPECT_FALSE(mgr.IsSelectable(guid));
}

}  // namespace
