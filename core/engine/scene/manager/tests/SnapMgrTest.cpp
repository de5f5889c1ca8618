/*
 * Tests snapping the mouse pointer to edges: which point and kind a step settles on, which object
 * it belongs to and which marker lines it draws. A test stores step lines in the spatial index,
 * moves the pointer and runs one update, then reads the results from the snap manager and the
 * visualizer's queue. Edges have to be in the index before that update. Point and kind stay as
 * they are until an enabled manager updates again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/wrap/intersect/tests/IntersectFixture.h"
#include "core/engine/scene/manager/CZKUNSceneManager.h"
#include "core/engine/scene/manager/tests/TestGuid.h"
#include "core/engine/scene/manager/CZKUNSnapMgr.h"
#include "platform/engine/App.h"
#include "platform/engine/Gui.h"
#include "platform/engine/Render.h"

using namespace ZKSmartUnigine;
using Unigine::Math::dvec3;
using Unigine::Math::ivec2;
using Unigine::Math::vec3;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartFormat::SZKFTGuid;

namespace {

// The context's scene manager with the player 10 units south of the plane
// y = 0, looking north; the edges are step lines of the scene's spatial index
// in that plane.
class SnapMgrTest : public IntersectTest {
protected:
    void SetUp() override {
        IntersectTest::SetUp();
        m_scene = dynamic_cast<CZKUNSceneManager*>(m_context->GetSceneManager());
        ASSERT_TRUE(m_scene);
        m_snap = dynamic_cast<CZKUNSnapMgr*>(m_scene->GetSnapMgr());
        ASSERT_TRUE(m_snap);
        Look(dvec3(0, -10, 1), vec3(0, 1, 0));
        // The markers are read back from the visualizer's queue, so it has to be on before the
        // first snap step.
        Unigine::Visualizer::get()->setEnabled(1);
        m_snap->SetEnable(true);
    }
    void TearDown() override {
        Unigine::Visualizer::get()->setEnabled(0);
        // The index is emptied before the base class tears down, while the scene manager is still
        // there to be used.
        m_scene->GetSpatialMgr()->RemoveAll();
        IntersectTest::TearDown();
    }

    // One object of the spatial index with step lines (two points per edge)
    // and, optionally, batch ids per point and triangles.
    void AddEdges(const SZKFTGuid& guid, const std::vector<CZKIMPosition>& points,
                  const std::vector<std::int32_t>& ids = {}, const ZKSmartZkg::SZKLGZkgGeoTrangle* wall = nullptr) {
        // All data goes into a single surface entry. Storing under a GUID replaces what it held,
        // so a test changes an object's edges by calling this again.
        ZKSmartTool::CZKTLSpatialMgr::SurfaceMap batches;
        ZKSmartPyramid::SZKTLTrangleGether& batch = batches[ZKSmartPyramid::SZKTLSurfaceIndex()];
        batch.stepLine.points = points;
        batch.stepLine.batchIds = ids;
        if (wall) batch.AddGeoTrangle(*wall);
        m_scene->GetSpatialMgr()->SetTriangleGether(guid, batches);
    }
    // The pointer at the point's pixel, moved by (dx, dy), then one snap step.
    void SnapAt(const dvec3& point, int dx = 0, int dy = 0) {
        const ivec2 at = ScreenOf(point);
        Unigine::App::get()->setMouse(at.x + dx, at.y + dy);
        // Clearing the queue first leaves in it just the lines drawn by this one update.
        Unigine::Visualizer::get()->clear();
        m_snap->Update();
    }
    CZKIMPosition SnapPoint() {
        CZKIMPosition point;
        EXPECT_TRUE(m_snap->GetSnapPoint(point));
        return point;
    }
    // Returns a copy, so the lines stay usable after the queue is cleared for the next step.
    static std::vector<Unigine::Visualizer::Item> Marker() { return Unigine::Visualizer::get()->getQueue(); }

    CZKUNSceneManager* m_scene = nullptr;
    CZKUNSnapMgr* m_snap = nullptr;
};

const std::vector<CZKIMPosition> kTopEdge = {CZKIMPosition(-2, 0, 3), CZKIMPosition(2, 0, 3)};
// The edges cross at (0.5, 0, 3), which is also the middle of the upright edge from z = 1 to z =
// 5. The expected kind therefore has the intersection win over a midpoint in the same spot.
const std::vector<CZKIMPosition> kCross = {CZKIMPosition(-2, 0, 3), CZKIMPosition(2, 0, 3),
                                           CZKIMPosition(0.5, 0, 1), CZKIMPosition(0.5, 0, 5)};

void ExpectAt(const CZKIMPosition& p, double x, double y, double z, double tolerance) {
    EXPECT_NEAR(p.GetX(), x, tolerance);
    EXPECT_NEAR(p.GetY(), y, tolerance);
    EXPECT_NEAR(p.GetZ(), z, tolerance);
}

TEST_F(SnapMgrTest, EachKindSnapsAndDrawsItsMarker) {
    // dx moves the pointer in pixels from the projected point, and lines is the number of marker
    // lines expected. snapped counts even for kSnapNone: the point on the edge under the pointer
    // is still reported, but no marker is drawn.
    struct Case {
        const char* name;
        std::vector<CZKIMPosition> edges;
        std::set<std::int32_t> kinds;
        dvec3 pointer;
        int dx;
        std::int32_t kind;
        dvec3 snapped;  // where the snap point lies
        std::size_t lines;
    };
    // Three pixels come to roughly 0.1 units at this distance, so a pointer 3 pixels left of x = 2
    // is expected to find x = 1.9 when the end point does not attract it.
    const Case cases[] = {
        {"end point 3 pixels off", kTopEdge, {1, 2, 3, 4}, dvec3(2, 0, 3), -3, kSnapEndpoint, dvec3(2, 0, 3), 4},
        {"the crossing of two edges", kCross, {1, 2, 3, 4}, dvec3(0.5, 0, 3), 3, kSnapIntersection,
         dvec3(0.5, 0, 3), 2},
        {"midpoint 4 pixels off", kTopEdge, {1, 3}, dvec3(0, 0, 3), 4, kSnapMidpoint, dvec3(0, 0, 3), 3},
        {"nearest only", kTopEdge, {4}, dvec3(2, 0, 3), -3, kSnapNearest, dvec3(1.9, 0, 3), 4},
        {"no kind enabled", kTopEdge, {}, dvec3(2, 0, 3), -3, kSnapNone, dvec3(1.9, 0, 3), 0},
        {"midpoint off but no end point near", kTopEdge, {1, 2, 3}, dvec3(1, 0, 3), 0, kSnapNone, dvec3(1, 0, 3),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddEdges(TestGuid(1), c.edges);
        m_snap->SetSnapTypes(c.kinds);
        SnapAt(c.pointer, c.dx);
        EXPECT_EQ(m_snap->GetSnapKind(), c.kind);
        // End and mid points are the edge's own; the crossing is the
        // intersection's, within its tolerance; the nearest point lies under the pointer.
        const double tolerance = c.kind == kSnapEndpoint || c.kind == kSnapMidpoint ? 1e-9
                                 : c.kind == kSnapIntersection                      ? 1e-3
                                                                                    : 0.1;
        ExpectAt(SnapPoint(), c.snapped.x, c.snapped.y, c.snapped.z, tolerance);
        const auto marker = Marker();
        ASSERT_EQ(marker.size(), c.lines);
        if (marker.empty()) continue;
        // Every marker spans 7 pixels each side of the snap point's pixel.
        const ivec2 at = ScreenOf(dvec3(SnapPoint().GetX(), SnapPoint().GetY(), SnapPoint().GetZ()));
        const auto gui = Unigine::Gui::get();
        // The visualizer holds line ends as fractions of the window with y growing downwards, so
        // pixel positions are divided by the GUI's size before comparing.
        const double x0 = double(at.x - 7) / gui->getWidth(), y1 = double(at.y + 7) / gui->getHeight();
        // Each start value is the opposite end of the 0 to 1 range, so the lines' own coordinates
        // decide the result.
        double minX = 1, maxY = 0;
        for (const auto& line : marker) {
            EXPECT_EQ(line.kind, Unigine::Visualizer::Item::LINE_2D);
            EXPECT_EQ(line.color.x, 1.0f);
            EXPECT_EQ(line.color.y, 0.0f);
            minX = std::min({minX, line.p0.x, line.p1.x});
            maxY = std::max({maxY, line.p0.y, line.p1.y});
        }
        EXPECT_NEAR(minX, x0, 1e-6);
        EXPECT_NEAR(maxY, y1, 1e-6);
    }
}

TEST_F(SnapMgrTest, MidpointLinesFormATriangleWithItsApexUp) {
    AddEdges(TestGuid(1), kTopEdge);
    m_snap->SetSnapTypes({3});
    m_snap->SetSnapColor(ZKSmartZkg::SZKLGZkgClr(0, 255, 0, 255));
    SnapAt(dvec3(0, 0, 3), 2);
    const auto marker = Marker();
    ASSERT_EQ(marker.size(), 3u);
    EXPECT_LT(marker[0].p0.y, marker[0].p1.y) << "the apex at the smaller y";
    // The first line starts at the apex and the second is the base, whose middle has the same x as
    // the apex.
    EXPECT_NEAR(marker[0].p0.x, (marker[1].p0.x + marker[1].p1.x) / 2, 1e-6);
    // The byte 255 set above arrives in the visualizer as 1.0.
    EXPECT_EQ(marker[0].color.y, 1.0f);
    ZKSmartZkg::SZKLGZkgClr colour;
    m_snap->GetSnapColor(colour);
    EXPECT_EQ(colour.g, 255);
}

TEST_F(SnapMgrTest, EdgesBehindAVisibleSurfaceAreNotSnapped) {
    // A wall 5 units in front of the edges, covering the pointer.
    ZKSmartZkg::SZKLGZkgGeoTrangle wall;
    wall.positions = {CZKIMPosition(-5, -5, -5), CZKIMPosition(5, -5, -5), CZKIMPosition(5, -5, 8),
                      CZKIMPosition(-5, -5, 8)};
    wall.indices = {0, 1, 2, 0, 2, 3};
    AddEdges(TestGuid(1), kTopEdge);
    // The line of sight from (0, -10, 1) to (2, 0, 3) passes y = -5 at (1, -5, 2), inside the
    // wall. The wall has triangles but no step lines, so it can block an edge without offering
    // one.
    AddEdges(TestGuid(2), {}, {}, &wall);
    SnapAt(dvec3(2, 0, 3), -3);
    CZKIMPosition point;
    EXPECT_FALSE(m_snap->GetSnapPoint(point));
    EXPECT_TRUE(Marker().empty());

    // The same wall as an instanced patch that is hidden lets the edge through.
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(m_scene->AddPatchIds({TestGuid(20)}, ids));
    // One id per corner ties the wall to the patch, so the patch's visibility decides whether the
    // wall blocks.
    wall.batchIds.assign(4, ids[0]);
    AddEdges(TestGuid(2), {}, {}, &wall);
    m_scene->SetPatchVisible({TestGuid(20)}, {false});
    SnapAt(dvec3(2, 0, 3), -3);
    EXPECT_EQ(m_snap->GetSnapKind(), kSnapEndpoint);
    // The fixture's own TearDown empties the spatial index, not the patch ids, so the test removes
    // what it added.
    m_scene->RemovePatchIds({TestGuid(20)});
}

TEST_F(SnapMgrTest, ObjectGuidComesFromThePatchTheInstanceOrTheSceneObject) {
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(m_scene->AddPatchIds({TestGuid(30)}, ids));
    // Step lines take one id per point, hence the same id twice for one edge.
    AddEdges(TestGuid(1), kTopEdge, {ids[0], ids[0]});
    SnapAt(dvec3(1, 0, 3));
    EXPECT_EQ(m_snap->GetSnapObjectGuid(), TestGuid(30)) << "the patch's GUID";

    m_scene->SetPatchVisible({TestGuid(30)}, {false});
    SnapAt(dvec3(1, 0, 3));
    CZKIMPosition point;
    EXPECT_FALSE(m_snap->GetSnapPoint(point)) << "an edge of a hidden patch is never a candidate";
    EXPECT_EQ(m_snap->GetSnapObjectGuid(), SZKFTGuid());

    AddEdges(TestGuid(1), kTopEdge);
    SnapAt(dvec3(1, 0, 3));
    EXPECT_EQ(m_snap->GetSnapObjectGuid(), SZKFTGuid()) << "no scene object";
    m_scene->GetSceneObject(TestGuid(1), true)->SetGuidSet({TestGuid(40)});
    // No snap step runs in between: the GUID is looked up when it is asked for, so a scene object
    // created after the update already counts.
    EXPECT_EQ(m_snap->GetSnapObjectGuid(), TestGuid(40));
    m_scene->GetSceneObject(TestGuid(1), false)->SetGuidSet({TestGuid(40), TestGuid(41)});
    EXPECT_EQ(m_snap->GetSnapObjectGuid(), SZKFTGuid()) << "several GUIDs";
    m_scene->RemoveSceneObject(TestGuid(1), false);
    m_scene->RemovePatchIds({TestGuid(30)});
}

TEST_F(SnapMgrTest, FarEdgesAndAnEmptyIndexSnapNothing) {
    // 150 units beyond the plane, off to the side of the ray by more than 100.
    AddEdges(TestGuid(1), {CZKIMPosition(120, 150, 3), CZKIMPosition(130, 150, 3)});
    // The ray stays at x = 0 while the edge begins at x = 120, so they are more than 100 apart
    // wherever the distance is taken.
    SnapAt(dvec3(0, 0, 3));
    CZKIMPosition point;
    EXPECT_FALSE(m_snap->GetSnapPoint(point));
    EXPECT_EQ(m_snap->GetSnapObjectGuid(), SZKFTGuid());

    m_scene->GetSpatialMgr()->RemoveAll();
    SnapAt(dvec3(1, 0, 3));
    EXPECT_FALSE(m_snap->GetSnapPoint(point));
    EXPECT_TRUE(Marker().empty());
}

TEST_F(SnapMgrTest, DisablingKeepsTheLastResult) {
    AddEdges(TestGuid(1), kTopEdge);
    SnapAt(dvec3(2, 0, 3), -3);
    const CZKIMPosition last = SnapPoint();
    m_snap->SetEnable(false);
    EXPECT_FALSE(m_snap->IsEnable());
    m_scene->GetSpatialMgr()->RemoveAll();
    // With the index empty, a working update would lose the snap point. Getting the old one back
    // exactly means that a disabled manager leaves its results alone.
    SnapAt(dvec3(0, 0, 3));
    EXPECT_TRUE(SnapPoint().IsEqual(last, 0.0));
    EXPECT_TRUE(Marker().empty());
    // The types are not set in this test, so all four kinds are expected to be on by default, and
    // disabling does not clear them.
    EXPECT_EQ(m_snap->GetSnapTypes(), (std::set<std::int32_t>{1, 2, 3, 4}));
}

}  // namespace
