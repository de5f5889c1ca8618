/*
 * Tests of the line and region objects, which are drawn on the ground as decals. The fixture lays
 * out a flat terrain and a slanted camera; the screen tests turn world points into pixels, feed
 * them to an object and compare its outline with what the engine picks at the same pixels. Show
 * only fills a show record, so materials and geometry can be checked without drawing, while Build
 * carries the object into the scene, where its decal nodes are counted. Stored heights differ from
 * the input by fixed offsets, so the tests check z as closely as x and y.
 */
#include <cmath>

#include "core/db/model/CZKDBModLine.h"
#include "core/db/model/CZKDBModRegion.h"
#include "core/db/model/tests/KindFixture.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "platform/engine/Image.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Players.h"

namespace KindTest {
namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
using Unigine::Math::dvec3;

struct Pixel
{
    int x = 0;
    int y = 0;
};

// A flat terrain over (0, 0)-(100, 100) at height 0, seen from above its
// south edge; pixels are found for world points.
class DecalKind : public KindFixture
{
protected:
    void SetUp() override
    {
        KindFixture::SetUp();
        // Eleven samples with a step of 10 span (11 - 1) * 10 = 100 units on each side. The height
        // image below must have the same 11 x 11 size.
        WriteEngineData("ground.ter", "<terrain><size>11 11</size><step>10</step><height_scale>10</height_scale></terrain>");
        const auto heights = Unigine::Image::create();
        heights->create2D(11, 11, Unigine::Image::FORMAT_R8);
        ASSERT_EQ(heights->save((EngineDataFolder() + "ground.ter.height.png").c_str()), 1);
        m_terrain = Unigine::ObjectTerrain::create("ground.ter");
        const auto player = ZKSmartUnigine::GetCurrentPlayer();
        // The view drops one unit for each unit north, so from height 80 the middle of the view
        // meets the ground 80 further on, at (50, 40, 0). World points used for picking must lie
        // on the terrain and in view.
        player->setWorldPosition(dvec3(50, -40, 80));
        player->setViewDirection(Unigine::Math::vec3(0, 1, -1));
        m_engine = SharedEngine()->GetEngineMgr();
    }
    void TearDown() override
    {
        // The handle is given up before the base fixture destroys the project manager and runs a
        // last frame.
        m_terrain = nullptr;
        KindFixture::TearDown();
    }

    static Pixel PixelOf(double x, double y)
    {
        Pixel pixel;
        // Height 0 is the terrain's own, so the pixel really covers the point on the ground.
        // Pixels are whole numbers, so picking one gives a point near (x, y), not exactly there;
        // tests therefore compare with Picked and not with the coordinates they started from.
        ZKSmartUnigine::GetCurrentPlayer()->getScreenPosition(pixel.x, pixel.y, dvec3(x, y, 0));
        return pixel;
    }
    // The terrain point under the pixel, as the objects pick it.
    CZKIMPosition Picked(const Pixel& pixel) const
    {
        CZKIMPosition point;
        // ASSERT cannot be used in a function that returns a value. A miss is recorded as a
        // failure and the point is returned all the same.
        EXPECT_TRUE(m_engine->PickTerrain(pixel.x, pixel.y, point));
        return point;
    }
    template <class Kind>
    Kind* New()
    {
        // The object goes to the manager through Add; the test keeps a plain pointer and must not
        // delete it.
        auto* mod = new Kind;
        Add(mod);
        return mod;
    }
    std::size_t DecalNodes(CZKDBMod* mod) const
    {
        ZKSmartUnigine::IZKUNSceneObject* object = Scene()->GetSceneObject(mod->GetGuid(), false);
        std::vector<Unigine::Ptr<Unigine::Node>> nodes;
        // A missing scene object leaves the list empty, so the count is 0 and the caller's
        // comparison fails without a null access.
        if (object)
            object->GetNodes(nodes);
        std::size_t decals = 0;
        for (const auto& node : nodes)
            decals += node->getType() == Unigine::Node::DECAL_MESH ? 1 : 0;
        return decals;
    }

    Unigine::Ptr<Unigine::ObjectTerrain> m_terrain;
    ZKSmartUnigine::IZKUNEngineMgr* m_engine = nullptr;
    // A pixel that sees only sky.
    const Pixel m_sky{0, 0};
};

// Each axis is compared on its own. Callers pass a wider tolerance where the expected value went
// through trigonometry or a distance.
void expectAt(const CZKIMPosition& p, double x, double y, double z, double tolerance = 1e-6)
{
    EXPECT_NEAR(p.GetX(), x, tolerance);
    EXPECT_NEAR(p.GetY(), y, tolerance);
    EXPECT_NEAR(p.GetZ(), z, tolerance);
}

}  // namespace

// The first click stores the same point twice, the second copy being the end that follows the
// cursor; UpdateScreenPoint then moves only that end. Screen points take x and y from the terrain
// but lie at z 10, although the terrain is at 0. A pixel that misses the terrain must leave the
// line as it was.
TEST_F(DecalKind, LinePointsArePickedOnTheTerrainAtHeightTen)
{
    CZKDBModLine* line = New<CZKDBModLine>();
    EXPECT_FALSE(line->UpdateScreenPoint(PixelOf(20, 20).x, PixelOf(20, 20).y)) << "needs two points";
    EXPECT_FALSE(line->AddScreenPoint(m_sky.x, m_sky.y));
    EXPECT_EQ(line->GetLineData().CountOfPoint(), 0);

    const CZKIMPosition first = Picked(PixelOf(20, 20));
    ASSERT_TRUE(line->AddScreenPoint(PixelOf(20, 20).x, PixelOf(20, 20).y));
    CZKIMPolyline data = line->GetLineData();
    ASSERT_EQ(data.CountOfPoint(), 2) << "a fixed point and the cursor";
    expectAt(data.GetPointAt(0), first.GetX(), first.GetY(), 10);
    expectAt(data.GetPointAt(1), first.GetX(), first.GetY(), 10);

    const CZKIMPosition moved = Picked(PixelOf(80, 20));
    ASSERT_TRUE(line->UpdateScreenPoint(PixelOf(80, 20).x, PixelOf(80, 20).y));
    EXPECT_FALSE(line->UpdateScreenPoint(m_sky.x, m_sky.y)) << "a miss moves nothing";
    data = line->GetLineData();
    expectAt(data.GetPointAt(1), moved.GetX(), moved.GetY(), 10);

    ASSERT_TRUE(line->AddPoint(CZKIMPosition(80, 20, 3)));
    ASSERT_TRUE(line->AddPoint(CZKIMPosition(80, 80, 0)));
    ASSERT_TRUE(line->AddPoint(CZKIMPosition(50, 80, 0)));
    const int count = line->GetLineData().CountOfPoint();
    // The last point is (50, 80), so the new span would run down x = 50 to y = 0 and meet the
    // first span, which lies near y = 20 from x 20 to 80. The refusal must also leave the point
    // count alone.
    EXPECT_FALSE(line->AddPoint(CZKIMPosition(50, 0, 0))) << "it would cross the first span";
    EXPECT_EQ(line->GetLineData().CountOfPoint(), count);
    ASSERT_TRUE(line->ClosePolyLine());
    data = line->GetLineData();
    EXPECT_TRUE(line->GetPolyCloseFlag());
    // Closing makes the line end where it began, at the first picked point.
    expectAt(data.GetPointAt(data.CountOfPoint() - 1), first.GetX(), first.GetY(), 10);
}

TEST_F(DecalKind, LineShowsAsARedDecalStrip)
{
    CZKDBModLine* line = New<CZKDBModLine>();
    SZKDBShowInfo info;
    // A line without points still yields one decal entry, with empty geometry, so the record's
    // size alone does not tell whether anything is drawn.
    ASSERT_EQ(Show(*line, info), L"");
    ASSERT_EQ(info.decals.size(), 1u);
    EXPECT_TRUE(info.decals[0].geometry.positions.empty()) << "no points, no strip";
    EXPECT_FALSE(line->ClosePolyLine());

    // The line runs along x at constant y, so the strip's whole extent in y is its width.
    line->SetPointVec({CZKIMPosition(10, 10, 10), CZKIMPosition(90, 10, 10)});
    ASSERT_EQ(Show(*line, info), L"");
    ASSERT_EQ(info.decals.size(), 1u);
    const SZKDBShowItem& strip = info.decals[0];
    EXPECT_EQ(strip.radius, 15.0);
    EXPECT_EQ(strip.key.mat.type, 1);
    EXPECT_EQ(strip.key.mat.albedoColor.r, 255);
    EXPECT_EQ(strip.key.mat.albedoColor.g, 0);
    EXPECT_EQ(strip.key.mat.order, 0);
    EXPECT_EQ(strip.key.mat.materialMask, 1);
    ASSERT_FALSE(strip.geometry.positions.empty());
    double minY = 1e9, maxY = -1e9;
    for (const CZKIMPosition& p : strip.geometry.positions) {
        minY = std::min(minY, p.GetY());
        maxY = std::max(maxY, p.GetY());
    }
    EXPECT_NEAR(maxY - minY, 10.0, 1e-6) << "the default width";

    Build(line->GetAss());
    EXPECT_EQ(DecalNodes(line), 1u);
}

TEST_F(DecalKind, WorldOutlinesAreRaisedOnceAndBordered)
{
    CZKDBModRegion* region = New<CZKDBModRegion>();
    region->SetWorldCircle(CZKIMPosition(10, 20, 5), 2);
    CZKIMPolyline outline = region->GetRegionBorder();
    // 24 steps round the circle and the first point again make 25. Point 0 lies at centre x plus
    // radius, 10 + 2 = 12, and the height is 5 + 500 = 505.
    ASSERT_EQ(outline.CountOfPoint(), 25);
    EXPECT_TRUE(outline.GetClosedFlag());
    expectAt(outline.GetPointAt(0), 12, 20, 505);
    expectAt(outline.GetPointAt(24), 12, 20, 505, 1e-5);
    ZKSmartPyramid::SZKTLBorderInfo border;
    ASSERT_TRUE(region->GetBorderInfo(border));
    EXPECT_EQ(border.height, -1);

    region->SetWorldRectangle(CZKIMPosition(0, 0, 3), CZKIMPosition(4, 0, 3), CZKIMPosition(4, 4, 3),
                              CZKIMPosition(0, 4, 3));
    outline = region->GetRegionBorder();
    ASSERT_EQ(outline.CountOfPoint(), 4);
    expectAt(outline.GetPointAt(2), 4, 4, 503);
    ASSERT_TRUE(region->GetBorderInfo(border));
    // The outline keeps its 4 corners, while the border repeats the first one to close the ring
    // and has its points at z 0. Its vertical range is given apart: from 3 - 500 = -497, and 1000
    // higher is 503, the outline's height.
    ASSERT_EQ(border.border.size(), 5u);
    expectAt(border.border[4], 0, 0, 0);
    EXPECT_EQ(border.bottom, -497);
    EXPECT_EQ(border.height, 1000);

    const CZKIMPolyline open({CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0), CZKIMPosition(1, 1, 0)}, false);
    region->SetWorldPolygon(open);
    EXPECT_EQ(region->GetRegionBorder().CountOfPoint(), 4) << "an open polygon changes nothing";

    // The square is listed counterclockwise and then reversed. A signed area would come out as -4
    // for one of the two, so this holds the area positive for both windings.
    for (bool clockwise : {false, true}) {
        std::vector<CZKIMPosition> square{CZKIMPosition(0, 0, 0), CZKIMPosition(2, 0, 0), CZKIMPosition(2, 2, 0),
                                          CZKIMPosition(0, 2, 0)};
        if (clockwise)
            std::reverse(square.begin(), square.end());
        region->SetWorldPolygon(CZKIMPolyline(square, true));
        EXPECT_NEAR(region->GetArea(), 4.0, 1e-9) << clockwise;
    }
}

TEST_F(DecalKind, ScreenOutlinesComeFromTerrainPicksAndAMissChangesNothing)
{
    CZKDBModRegion* region = New<CZKDBModRegion>();
    const Pixel a = PixelOf(20, 20), b = PixelOf(80, 70);
    // The corners are handed over in swapped order; the outline must still start at the left top
    // pixel and go on through left bottom, right bottom and right top.
    ASSERT_TRUE(region->SetScreenRectangle(b.x, b.y, a.x, a.y));
    const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    const Pixel corners[] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    const CZKIMPolyline outline = region->GetRegionBorder();
    ASSERT_EQ(outline.CountOfPoint(), 4);
    for (int i = 0; i < 4; ++i) {
        // Each corner needs its own pick, because a screen rectangle is not a rectangle on the
        // ground under a slanted view. The left top pixel shares its column with world x 20 at y
        // 20, but at y 70 that column lies near x 9.
        const CZKIMPosition picked = Picked(corners[i]);
        expectAt(outline.GetPointAt(i), picked.GetX(), picked.GetY(), picked.GetZ() + 500, 1e-6);
    }
    ZKSmartPyramid::SZKTLBorderInfo before;
    ASSERT_TRUE(region->GetBorderInfo(before));

    // One corner in the sky: no stale or origin point, nothing changes.
    EXPECT_FALSE(region->SetScreenRectangle(m_sky.x, m_sky.y, a.x, a.y));
    CZKIMPolyline pixels({CZKIMPosition(a.x, a.y, 0), CZKIMPosition(m_sky.x, m_sky.y, 0), CZKIMPosition(b.x, a.y, 0)},
                         true);
    EXPECT_FALSE(region->SetScreenPolygon(pixels));
    EXPECT_FALSE(region->SetScreenCircle(a.x, a.y, m_sky.x, m_sky.y));
    EXPECT_EQ(region->GetRegionBorder().GetPoints(), outline.GetPoints());
    ZKSmartPyramid::SZKTLBorderInfo after;
    ASSERT_TRUE(region->GetBorderInfo(after));
    EXPECT_EQ(after.border, before.border);

    // The circle's centre is raised by 500 once.
    const Pixel centre = PixelOf(50, 50), edge = PixelOf(60, 50);
    ASSERT_TRUE(region->SetScreenCircle(centre.x, centre.y, edge.x, edge.y));
    const CZKIMPosition middle = Picked(centre), rim = Picked(edge);
    const CZKIMPolyline circle = region->GetRegionBorder();
    ASSERT_EQ(circle.CountOfPoint(), 25);
    // The radius is the distance between the two picked points, and point 0 lies that far along +x
    // from the centre. Adding the offset both for the pick and for the circle would give 1000
    // here.
    expectAt(circle.GetPointAt(0), middle.GetX() + middle.DistToPt(rim), middle.GetY(), middle.GetZ() + 500, 1e-3);

    // Without an engine the screen setters only empty the outline.
    CZKDBModRegion loose;
    loose.SetWorldCircle(CZKIMPosition(0, 0, 0), 1);
    EXPECT_FALSE(loose.SetScreenRectangle(a.x, a.y, b.x, b.y));
    EXPECT_EQ(loose.GetRegionBorder().CountOfPoint(), 0);
    ASSERT_TRUE(loose.GetBorderInfo(after));
    EXPECT_EQ(after.border.size(), 25u);
}

TEST_F(DecalKind, RegionFillsWithItsColourOrImage)
{
    CZKDBModRegion* region = New<CZKDBModRegion>();
    region->SetWorldRectangle(CZKIMPosition(10, 10, 0), CZKIMPosition(90, 10, 0), CZKIMPosition(90, 90, 0),
                              CZKIMPosition(10, 90, 0));
    region->SetZOrder(3);
    SZKDBShowInfo info;
    ASSERT_EQ(Show(*region, info), L"");
    ASSERT_EQ(info.decals.size(), 1u);
    EXPECT_EQ(info.decals[0].radius, 1000.0);
    EXPECT_EQ(info.decals[0].key.mat.type, 1);
    EXPECT_EQ(info.decals[0].key.mat.order, 3);
    EXPECT_EQ(info.decals[0].key.mat.albedoColor.r, 0) << "opaque black by default";
    EXPECT_EQ(info.decals[0].key.mat.albedoColor.a, 255);
    // Two triangles cover the four corners, 3 indices each.
    EXPECT_EQ(info.decals[0].geometry.indices.size(), 6u);

    region->SetImage(L"/proj/fill.png");
    ASSERT_EQ(Show(*region, info), L"");
    EXPECT_EQ(info.decals[0].key.mat.albedoColor.r, 255) << "an image keeps the default white";
    EXPECT_EQ(info.decals[0].key.mat.albedoTexture, L"/proj/fill.png");
    region->SetImage(L"");

    Build(region->GetAss());
    EXPECT_EQ(DecalNodes(region), 1u);
    // Clear empties the drawn geometry but leaves the decal entry in the record.
    region->Clear();
    ASSERT_EQ(Show(*region, info), L"");
    ASSERT_EQ(info.decals.size(), 1u);
    EXPECT_TRUE(info.decals[0].geometry.positions.empty());
    ZKSmartPyramid::SZKTLBorderInfo border;
    EXPECT_TRUE(region->GetBorderInfo(border)) << "the border still describes the former outline";
}

}  // namespace KindTest
