// The 3D Tiles provider on the engine with the real update manager: a city
// of 1,000 buildings in three levels, its last quadrant in a nested tileset.
#include <filesystem>
#include <fstream>

#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/tests/CityFixture.h"
#include "core/engine/scene/manager/CZKUNSceneManager.h"
#include "core/tool/util/CZKTLJson.h"
#include "testing/db/TestValues.h"

namespace ProviderTest {
namespace {

// The tests share one pattern: add the city, place the camera, run frames until the scene settles
// or a condition holds, then compare the shown boxes with the fixture's leaves and levels.
class TilesetStreaming : public CityFixture
{
protected:
    // A flattened provider on the city folder, read and handed to the scene.
    CZKDBMod3DTileProvider* AddCity()
    {
        auto* provider = new CZKDBMod3DTileProvider(proj);
        ZKSmartTool::CZKTLJson properties;
        ZKSmartTool::CZKTLJson::Parse(LR"({"flatten3DTiles": true})", properties);
        provider->LoadForwardInfo(properties, properties);
        // A failure here is only recorded, since the fatal ASSERT macros need a function that
        // returns void and this one returns the provider.
        EXPECT_TRUE(provider->Set3DTileUrl(ProjFolder("tileset/city"), ServedUrl("city")));
        Show(provider);
        return provider;
    }
};

TEST_F(TilesetStreaming, FlyingDownLoadsTheFinestLevelUnderTheCameraAndNeverLeavesAGap)
{
    ASSERT_EQ(city.BuildingCount(), 1000);
    AddCity();
    // The first leaf is the point flown down to; the last one serves below as the place far from
    // the camera.
    const CZKIMPosition target = leaves.front().MiddlePt();
    struct SStep
    {
        double height;
        bool leafUnder;
    };
    // One watch runs through the whole flight, down and up again, so a gap at any observed moment
    // is still counted at the end. The lambdas hold it by reference to keep the counts in this one
    // object.
    SCoverWatch watch = LeafWatch();
    std::size_t mostShown = 0;
    // Leaves are expected under the camera from 1000 m down; at 3000 m the coarser levels are
    // still fine enough.
    for (const SStep step : {SStep{10000, false}, SStep{3000, false}, SStep{1000, true}, SStep{300, true},
                             SStep{50, true}}) {
        LookDownFrom(CZKIMPosition(target.GetX(), target.GetY(), step.height));
        ASSERT_TRUE(Settle([&watch, &mostShown](const std::vector<SShown>& shown) {
            watch(shown);
            mostShown = std::max(mostShown, shown.size());
        })) << step.height;
        const std::vector<SShown> shown = Shown();
        EXPECT_EQ(ShowsLeafAt(shown, target), step.leafUnder) << step.height;
        // From this height the whole city is one tile: the root alone is shown.
        if (step.height >= 10000) {
            EXPECT_EQ(CountOf(shown, Level::root), 1);
            EXPECT_EQ(shown.size(), 1u);
        }
    }
    EXPECT_TRUE(watch.complete);
    EXPECT_EQ(watch.gaps, 0) << "a parent left before its children were shown";

    // At 50 m the far quadrants stay coarse: the detail far from the camera was unloaded.
    const std::vector<SShown> low = Shown();
    EXPECT_FALSE(ShowsLeafAt(low, leaves.back().MiddlePt()));
    EXPECT_LT(CountOf(low, Level::leaf), city.LeafCount());
    // The bound is the sum of the three levels, all leaves plus 4 quadrants plus 1 root, taken at
    // the fullest moment seen on the way down.
    EXPECT_LE(mostShown, std::size_t(city.LeafCount() + 4 + 1)) << "the loaded set stays within one city's tiles";

    // Back up high: the leaves go once the coarser tiles are shown again.
    LookDownFrom(CZKIMPosition(target.GetX(), target.GetY(), 10000));
    ASSERT_TRUE(Settle([&watch](const std::vector<SShown>& shown) { watch(shown); }));
    const std::vector<SShown> high = Shown();
    EXPECT_EQ(CountOf(high, Level::leaf), 0);
    EXPECT_EQ(high.size(), 1u);
    EXPECT_EQ(watch.gaps, 0);
}

TEST_F(TilesetStreaming, AFailedNestedTilesetIsReportedRetriedAndThenShown)
{
    const std::filesystem::path nested = ServedFolder("city") / "q3" / "tileset.json";
    // The good file is set aside and broken text put in its place before the provider is added, so
    // that its first fetch of this tileset cannot get the good one. The inner block closes the
    // stream, which puts the text on disk before anything asks for it.
    std::filesystem::rename(nested, nested.string() + ".kept");
    { std::ofstream(nested) << "{ not a tileset"; }
    AddCity();
    const CZKIMPosition target = leaves.back().MiddlePt();
    LookDownFrom(CZKIMPosition(target.GetX(), target.GetY(), 80));
    // The failure must reach the manager's last error and name the nested document, which the wait
    // looks for by the end of its path.
    ASSERT_TRUE(FramesUntil([this] { return mgr->GetLastError().find(L"q3/tileset.json") != std::wstring::npos; }));
    ASSERT_TRUE(Settle());
    std::vector<SShown> shown = Shown();
    EXPECT_FALSE(ShowsLeafAt(shown, target));
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&target](const SShown& s) { return CoversXY(s.box, target); }))
        << "the quadrant stays shown while its nested tileset fails";

    // The good file comes back while the camera stays where it is, so the leaf can appear only if
    // the provider asks again by itself.
    std::filesystem::remove(nested);
    std::filesystem::rename(nested.string() + ".kept", nested);
    ASSERT_TRUE(FramesUntil([&] { return ShowsLeafAt(Shown(), target); })) << "the nested tileset is tried again";
}

TEST_F(TilesetStreaming, BordersArePickedBackAndHolesReachTheEngine)
{
    CZKDBMod3DTileProvider* provider = AddCity();
    const CZKIMBoundingBox block = leaves.front();
    const CZKIMPosition centre = block.MiddlePt();
    LookDownFrom(CZKIMPosition(centre.GetX(), centre.GetY(), 300));
    ASSERT_TRUE(Settle());
    const std::vector<SShown> settled = Shown();
    ASSERT_TRUE(std::any_of(settled.begin(), settled.end(), [](const SShown& s) { return LevelOf(s.box) == Level::leaf; }));

    ZKSmartPyramid::SZKTLBorderInfo border;
    // A square of 60 by 60 units around the block's centre. The camera looks straight down on that
    // centre, so the middle of the screen falls inside the board.
    border.border = {CZKIMPosition(centre.GetX() - 30, centre.GetY() - 30, 0),
                     CZKIMPosition(centre.GetX() + 30, centre.GetY() - 30, 0),
                     CZKIMPosition(centre.GetX() + 30, centre.GetY() + 30, 0),
                     CZKIMPosition(centre.GetX() - 30, centre.GetY() + 30, 0)};
    border.bottom = 0;
    border.height = 80;
    const SZKFTGuid board = fake::TestGuid(1);
    provider->SetBorderInfoAry({board}, {border});
    provider->SetBorderSelected({board}, true);
    // The border changes are given a frame to reach the scene before the pick, as is their removal
    // at the end.
    Engine().Frame();
    auto* scene = static_cast<ZKSmartUnigine::CZKUNSceneManager*>(Scene());
    double width = 0, height = 0;
    Engine()->GetEngineMgr()->GetViewSize(width, height);
    const std::int32_t picked = scene->PickBoardByScreen(std::int32_t(width / 2), std::int32_t(height / 2));
    EXPECT_NE(picked, 0) << "the board over the block is picked back";
    EXPECT_EQ(provider->GetBorderInfoWrapper().count(board), 1u);

    ZKSmartPyramid::SZKTLHoleInfo hole;
    hole.border = border.border;
    hole.bottom = -5;
    hole.height = 100;
    const SZKFTGuid cut = fake::TestGuid(2);
    ASSERT_TRUE(provider->AddHole(cut, hole, false));
    ZKSmartPyramid::SZKTLHoleInfo read;
    // Starts as the opposite of what was stored, so the check below fails if GetHoleInfo leaves
    // the flag untouched.
    bool haveWall = true;
    ASSERT_TRUE(provider->GetHoleInfo(cut, read, haveWall));
    EXPECT_FALSE(haveWall) << "the wall flag is kept";
    EXPECT_GE(scene->GetHoleIndex(cut), 0);

    // A hole given again under its GUID replaces the old one.
    hole.height = 40;
    // Both the height and the wall flag differ from the first call, so a leftover of the old hole
    // would show in either.
    ASSERT_TRUE(provider->AddHole(cut, hole, true));
    ASSERT_TRUE(provider->GetHoleInfo(cut, read, haveWall));
    EXPECT_EQ(read.height, 40);
    EXPECT_TRUE(haveWall);

    provider->RemoveHole(cut);
    EXPECT_EQ(scene->GetHoleIndex(cut), -1);
    // The same GUID given a default, empty border takes the board away: the pick at the same pixel
    // then returns 0.
    provider->SetBorderInfoAry({board}, {ZKSmartPyramid::SZKTLBorderInfo()});
    Engine().Frame();
    EXPECT_EQ(scene->PickBoardByScreen(std::int32_t(width / 2), std::int32_t(height / 2)), 0);
}

TEST_F(TilesetStreaming, ChangingTheUrlDeletesOnlyTheProvidersOwnFolder)
{
    CZKDBMod3DTileProvider* provider = AddCity();
    // The GUID's text is plain ASCII, so copying it character by character into a narrow string
    // loses nothing.
    const std::wstring guid = provider->GetGuid().GetText();
    const std::string ownName = "tileset/" + std::string(guid.begin(), guid.end());
    const std::filesystem::path own = ProjFolderPath(ownName);
    // AddCity put the provider on "tileset/city", so the folder named after its GUID is made here
    // by hand, with an old file that the change of URL must delete.
    std::filesystem::create_directories(own);
    { std::ofstream(own / "stale.b3dm") << "old"; }
    const std::filesystem::path neighbour = ProjFolderPath("tileset/other");
    std::filesystem::create_directories(neighbour);
    { std::ofstream(neighbour / "kept.b3dm") << "kept"; }

    provider->Change3DTileUrl(ServedUrl("next"));
    EXPECT_FALSE(std::filesystem::exists(own / "stale.b3dm"));
    EXPECT_TRUE(std::filesystem::exists(neighbour / "kept.b3dm"));
    EXPECT_TRUE(std::filesystem::exists(ProjFolderPath("tileset/city") / "tileset.json"))
        << "a folder the provider was not given is left alone";
    // After the change the provider works in the folder named after its GUID, no longer in the one
    // it was given.
    EXPECT_EQ(provider->GetPath(), ProjFolder(ownName));
}

}  // namespace
}  // namespace ProviderTest
