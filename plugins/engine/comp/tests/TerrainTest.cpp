// Terrain holes, cover and flatten regions and water surfaces on the
// streaming providers of a project, and the tile-border edits.
#include <map>
#include <vector>

#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBModWaterMesh.h"
#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/tests/CompFixture.h"
#include "testing/db/TestValues.h"

namespace CompTest {
namespace {

using QORA::UNIGINE::GuidOf;
using ZKSmartDB::CZKDBMod3DTileProvider;
using ZKSmartDB::CZKDBModTileProvider;
using ZKSmartPyramid::SZKTLBorderInfo;

// Builds a square from its lower corner, counter-clockwise and not closed: four points, the first
// not repeated. The points have height 0, since the height of the region is carried by bottom.
// Square(5020, 5020, 5, 0, 2) spans 5020 to 5025 on both axes.
SZKTLBorderInfo Square(double x, double y, double side, double bottom, double height)
{
    SZKTLBorderInfo border;
    border.border = {CZKIMPosition(x, y, 0), CZKIMPosition(x + side, y, 0), CZKIMPosition(x + side, y + side, 0),
                     CZKIMPosition(x, y + side, 0)};
    border.bottom = bottom;
    border.height = height;
    return border;
}

// Region 50: a 10 x 10 square from height 12.5, 3 high. One map-tile provider
// and two 3D Tiles providers, the first over the region, the second far away.
class TerrainTest : public CompFixture {
protected:
    // The base fixture comes first, as it provides the project and the managers used here. The
    // region and the providers are in the database before LoadProjectComps, so the component
    // manager loads a project that already has them.
    void SetUp() override
    {
        CompFixture::SetUp();
        AddDbComp(project, 50)->SetBorderInfo(Square(0, 0, 10, 12.5, 3));
        auto* owner = static_cast<ZKSmartDB::ProjInternal*>(project);
        // The members are plain pointers for the tests to look through. The providers are handed
        // to AddMod, and this fixture deletes none of them.
        tiles = new CZKDBModTileProvider(owner);
        dbMgr->AddMod(project, tiles);
        near = new CZKDBMod3DTileProvider(owner);
        // Spans -100 to 100 on both axes and so contains the region, which spans 0 to 10. The
        // other 3D Tiles provider spans 5000 to 5100 and does not meet it.
        near->SetBorderInfo(Square(-100, -100, 200, 0, 50));
        dbMgr->AddMod(project, near);
        far = new CZKDBMod3DTileProvider(owner);
        far->SetBorderInfo(Square(5000, 5000, 100, 0, 50));
        dbMgr->AddMod(project, far);
        mgr->LoadProjectComps(ProjGuid());
    }

    // One overload for each provider type. Both turn the filled-in list into a returned one, so
    // that the tests can compare it in a single expression.
    static std::vector<ZKSmartFormat::SZKFTGuid> Holes(CZKDBModTileProvider* p)
    {
        std::vector<ZKSmartFormat::SZKFTGuid> guids;
        p->GetAllHole(guids);
        return guids;
    }
    static std::vector<ZKSmartFormat::SZKFTGuid> Holes(CZKDBMod3DTileProvider* p)
    {
        std::vector<ZKSmartFormat::SZKFTGuid> guids;
        p->GetAllHole(guids);
        return guids;
    }

    CZKDBModTileProvider* tiles = nullptr;
    CZKDBMod3DTileProvider* near = nullptr;
    CZKDBMod3DTileProvider* far = nullptr;
};

TEST_F(TerrainTest, AHoleComponentPerProviderThatTakesIt)
{
    // With 5 as the fourth argument the map-tile provider and both 3D Tiles providers take the
    // hole, so three components are made. The distant provider is among them: unlike covers, holes
    // do not depend on overlap. With 2, further down, no provider takes it.
    const QStringList made = mgr->CreateTerrainHoleComp(ProjGuid(), Text(50), "", 5, true);
    ASSERT_EQ(made.size(), 3);
    EXPECT_EQ(Holes(tiles), std::vector<ZKSmartFormat::SZKFTGuid>{GuidOf(made[0])});
    // The 3D Tiles providers follow in the project manager's order.
    std::vector<ZKSmartDB::CZKDBMod*> order;
    // The order of the 3D Tiles providers is asked for, not assumed from SetUp. The casts below
    // rest on this type filter.
    dbMgr->GetModAry(project, order, L"3D_TILES");
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(Holes(static_cast<CZKDBMod3DTileProvider*>(order[0])), std::vector<ZKSmartFormat::SZKFTGuid>{GuidOf(made[1])});
    EXPECT_EQ(Holes(static_cast<CZKDBMod3DTileProvider*>(order[1])), std::vector<ZKSmartFormat::SZKFTGuid>{GuidOf(made[2])});
    QStringList expected;
    for (const QString& guid : made) {
        IComp* hole = mgr->GetComp(guid);
        ASSERT_NE(hole, nullptr);
        EXPECT_EQ(hole->GetName(), QStringLiteral("地形洞"));
        EXPECT_EQ(hole->GetInnerType(), "Type_HoleComp");
        EXPECT_TRUE(hole->IsTileKind());
        SZKTLBorderInfo border;
        ASSERT_TRUE(hole->GetBorderInfo(border));
        // The hole takes over the bottom of region 50.
        EXPECT_DOUBLE_EQ(border.bottom, 12.5);
        // Two entries for each hole, name before type, in the order of the returned guids: six in
        // all. No Added entry is expected, although the last argument is true.
        expected << QStringLiteral("Name(地形洞|") + guid + ")" << "Type(Type_HoleComp|" + guid + ")";
    }
    EXPECT_EQ(observer.Take(), expected);
    ZKSmartPyramid::SZKTLHoleInfo info;
    bool wall = false;
    ASSERT_TRUE(static_cast<CZKDBMod3DTileProvider*>(order[0])->GetHoleInfo(GuidOf(made[1]), info, wall));
    EXPECT_TRUE(wall);
    EXPECT_EQ(info.border.size(), 5u);  // closed by the provider

    // Three ways to fail, each giving an empty list: kinds that match no provider, an unknown
    // region and an unknown project.
    EXPECT_TRUE(mgr->CreateTerrainHoleComp(ProjGuid(), Text(50), "", 2, true).isEmpty());
    EXPECT_EQ(mgr->LastError(), "no provider of the kinds took the hole");
    EXPECT_TRUE(mgr->CreateTerrainHoleComp(ProjGuid(), Text(99), "", 5, true).isEmpty());
    EXPECT_EQ(mgr->LastError(), "no component " + Text(99));
    EXPECT_TRUE(mgr->CreateTerrainHoleComp(Text(99), Text(50), "", 5, true).isEmpty());
    EXPECT_EQ(mgr->LastError(), "project " + Text(99) + " is not loaded");
}

TEST_F(TerrainTest, AHoleEveryProviderRejectsLeavesNoComponent)
{
    // Two points enclose no area, so every provider turns the hole down.
    SZKTLBorderInfo line = Square(0, 0, 10, 0, 3);
    line.border.resize(2);
    Comp(50)->SetBorderInfo(line);
    QList<IComp*> before;
    mgr->GetAllComps(ProjGuid(), before, {});
    EXPECT_TRUE(mgr->CreateTerrainHoleComp(ProjGuid(), Text(50), "", 5, false).isEmpty());
    QList<IComp*> after;
    mgr->GetAllComps(ProjGuid(), after, {});
    EXPECT_EQ(after.size(), before.size());
    std::vector<ZKSmartDB::IZKDBComp*> live;
    dbMgr->GetCompAry(project, live, L"");
    // The one component left is region 50 itself. The database is checked as well as the manager's
    // list, because a rejected hole must disappear from both.
    EXPECT_EQ(live.size(), 1u);
    EXPECT_TRUE(observer.Take().isEmpty());
}

TEST_F(TerrainTest, CoverSinksFourBelowTheRegionFlattenStaysAtIt)
{
    // Both rows start from a region whose bottom is 12.5. The cover goes 4 lower, to 8.5, and the
    // flatten region keeps 12.5.
    struct Case {
        bool flatten;
        const char* name;
        double bottom;
    };
    // Both rounds use the same region and providers, and the cover of the first round is still
    // there in the second. The areas are therefore looked up by guid and not counted.
    for (const Case& c : {Case{false, "掩模", 8.5}, Case{true, "压平", 12.5}}) {
        SCOPED_TRACE(c.name);
        IComp* region = c.flatten ? mgr->CreateFlattenComp(ProjGuid(), Text(50), 7.0f, true)
                                  : mgr->CreateCoverComp(ProjGuid(), Text(50), 7.0f, true);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->GetName(), QString::fromUtf8(c.name));
        EXPECT_EQ(region->GetType(), c.flatten ? "Type_FlattenComp" : "Type_CoverComp");
        SZKTLBorderInfo border;
        ASSERT_TRUE(region->GetLocalBorderInfo(border));
        EXPECT_DOUBLE_EQ(border.bottom, c.bottom);
        // The height is the argument of the call, not the 3 of the source region.
        EXPECT_DOUBLE_EQ(border.height, 7.0);
        for (const CZKIMPosition& p : border.border) EXPECT_DOUBLE_EQ(p.GetZ(), 0.0);

        // Kept in a local so that find and end refer to the same map and the iterator stays valid
        // for the checks below.
        const auto areas = near->GetBorderInfoWrapper();
        const auto area = areas.find(GuidOf(region->GetGuid()));
        ASSERT_NE(area, areas.end());
        EXPECT_EQ(area->second.flatten, c.flatten);
        EXPECT_DOUBLE_EQ(area->second.border.bottom, c.bottom);
        // A border goes only to the provider it overlaps. The distant one starts at 5000 and gets
        // nothing.
        EXPECT_EQ(far->GetBorderInfoWrapper().count(GuidOf(region->GetGuid())), 0u);
        const QString guid = region->GetGuid();
        const QString kind = region->GetType();
        // Name and type are reported before the component is announced as added, so a listener to
        // Added can already rely on both.
        EXPECT_EQ(observer.Take(), (QStringList{"Name(" + QString::fromUtf8(c.name) + "|" + guid + ")",
                                                "Type(" + kind + "|" + guid + ")",
                                                "Added(" + ProjGuid() + "|" + guid + ")"}));
    }
}

TEST_F(TerrainTest, BordersNeedA3DTilesProvider)
{
    // The map-tile provider stays, which shows that it alone is not enough for a border.
    dbMgr->RemoveMod(near->GetGuid());
    dbMgr->RemoveMod(far->GetGuid());
    EXPECT_EQ(mgr->CreateFlattenComp(ProjGuid(), Text(50), 1.0f, true), nullptr);
    EXPECT_EQ(mgr->LastError(), "no 3D Tiles layer to lay the border on");
    // There is no 3D Tiles provider here either, yet the reason names the component: the region is
    // looked up before the layers.
    EXPECT_EQ(mgr->CreateCoverComp(ProjGuid(), Text(99), 1.0f, true), nullptr);
    EXPECT_EQ(mgr->LastError(), "no component " + Text(99));
    EXPECT_TRUE(observer.Take().isEmpty());
}

TEST_F(TerrainTest, WaterLiesAtTheRegionsBottomAndIsShown)
{
    // Gives the region a bottom other than the one from SetUp, so the water must read it when it
    // is created.
    Comp(50)->SetBorderInfo(Square(0, 0, 10, 3.0, 2));
    IComp* water = mgr->CreateWaterMeshComp(ProjGuid(), Text(50), true);
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->GetName(), QStringLiteral("水"));
    EXPECT_EQ(water->GetType(), "Type_WaterMeshComp");
    EXPECT_TRUE(water->IsTileKind());
    EXPECT_EQ(observer.Take(), QStringList{"Added(" + ProjGuid() + "|" + water->GetGuid() + ")"});
    const std::vector<ZKSmartDB::CZKDBMod*> mods = ModsOf(water);
    ASSERT_EQ(mods.size(), 1u);
    auto* mesh = dynamic_cast<ZKSmartDB::CZKDBModWaterMesh*>(mods[0]);
    ASSERT_NE(mesh, nullptr);
    const std::vector<CZKIMPosition> outline = mesh->GetPolygon().GetPoints();
    // Four points: the water polygon is not closed, while the hole read back from a 3D Tiles
    // provider repeats its first point.
    ASSERT_EQ(outline.size(), 4u);
    // The region's points have height 0, so the 3.0 comes from its bottom.
    for (const CZKIMPosition& p : outline) EXPECT_DOUBLE_EQ(p.GetZ(), 3.0);
    EXPECT_GT(ShownNodes(mesh), 0u);
    EXPECT_EQ(mgr->CreateWaterMeshComp(ProjGuid(), Text(99), true), nullptr);
}

TEST_F(TerrainTest, HolesOfExistingComponentsComeAndGo)
{
    QORA::UNIGINE::STerrainHoleItem item;
    // Assigns only the border part of the hole description. Its other fields keep the values they
    // were constructed with.
    static_cast<SZKTLBorderInfo&>(item.holeInfo) = Square(0, 0, 4, 0, 1);
    mgr->AddTerrainHoles(ProjGuid(), {{Text(60), item}, {Text(61), item}});
    // Both holes reach the providers whatever their extent, the distant one included.
    EXPECT_EQ(Holes(tiles).size(), 2u);
    EXPECT_EQ(Holes(far).size(), 2u);
    // Text(99) has no hole. It is passed over and does not stop the removal of the other.
    mgr->RemoveTerrainHoles(ProjGuid(), {Text(60), Text(99)});
    EXPECT_EQ(Holes(tiles), std::vector<ZKSmartFormat::SZKFTGuid>{GuidOf(Text(61))});
    EXPECT_EQ(Holes(near), std::vector<ZKSmartFormat::SZKFTGuid>{GuidOf(Text(61))});
    // An unknown project changes nothing, so only hole 61 is left.
    mgr->AddTerrainHoles(Text(99), {{Text(62), item}});
    EXPECT_EQ(Holes(near).size(), 1u);
}

TEST_F(TerrainTest, TileBordersGoWhereTheyOverlapAndLeaveTogether)
{
    // The first square lies within the near provider, and the second, from 5020 to 5025, within
    // the far one. The final true arrives as the flatten flag of the area.
    mgr->ApplyTilesBorders(ProjGuid(), {{Text(70), Square(0, 0, 5, 0, 2)}, {Text(71), Square(5020, 5020, 5, 0, 2)}},
                           true);
    EXPECT_EQ(near->GetBorderInfoWrapper().count(GuidOf(Text(70))), 1u);
    EXPECT_EQ(near->GetBorderInfoWrapper().count(GuidOf(Text(71))), 0u);
    EXPECT_EQ(far->GetBorderInfoWrapper().count(GuidOf(Text(71))), 1u);
    EXPECT_TRUE(near->GetBorderInfoWrapper().at(GuidOf(Text(70))).flatten);
    // The caller does not say which provider holds which border. One call with both guids clears
    // them from the two providers.
    mgr->SetTilesBorders(ProjGuid(), {Text(70), Text(71)});
    EXPECT_TRUE(near->GetBorderInfoWrapper().empty());
    EXPECT_TRUE(far->GetBorderInfoWrapper().empty());
}

}  // namespace
}  // namespace CompTest
