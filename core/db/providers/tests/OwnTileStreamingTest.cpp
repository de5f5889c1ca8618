// The project's own tiled model: the generated city copied into the project
// folder, streamed from there and placed by the object's transform.
#include <filesystem>
#include <map>

#include "core/db/providers/CZKDBModZKTileProvider.h"
#include "core/db/providers/tests/CityFixture.h"
#include "testing/db/TestValues.h"

namespace ProviderTest {
namespace {

class OwnTileStreaming : public CityFixture
{
protected:
    // Needs the served city that the base SetUp writes. Only the parent folder is created first;
    // the copy makes the city folder itself. A second call in one test would fail, since the copy
    // does not overwrite existing files.
    CZKDBModZKTileProvider* AddOwnCity()
    {
        std::filesystem::create_directories(ProjFolderPath("zktiles"));
        std::filesystem::copy(ServedFolder("city"), ProjFolderPath("zktiles/city"),
                              std::filesystem::copy_options::recursive);
        auto* provider = new CZKDBModZKTileProvider(proj);
        EXPECT_TRUE(provider->SetTilesetPath(ProjFolder("zktiles/city") + L"tileset.json"));
        Show(provider);
        return provider;
    }
};

TEST_F(OwnTileStreaming, TilesRefineUnderTheCameraAndMoveWithTheObjectWithoutReloading)
{
    CZKDBModZKTileProvider* provider = AddOwnCity();
    const CZKIMPosition target = leaves.front().MiddlePt();
    // One watch runs through both views, so a gap during the change from the root tile to the
    // leaves is counted as well.
    SCoverWatch watch = LeafWatch();
    LookDownFrom(CZKIMPosition(target.GetX(), target.GetY(), 10000));
    ASSERT_TRUE(Settle([&watch](const std::vector<SShown>& shown) { watch(shown); }));
    std::vector<SShown> shown = Shown();
    EXPECT_EQ(CountOf(shown, Level::root), 1);
    EXPECT_EQ(shown.size(), 1u);

    LookDownFrom(CZKIMPosition(target.GetX(), target.GetY(), 300));
    ASSERT_TRUE(Settle([&watch](const std::vector<SShown>& shown) { watch(shown); }));
    shown = Shown();
    EXPECT_TRUE(ShowsLeafAt(shown, target));
    EXPECT_FALSE(ShowsLeafAt(shown, leaves.back().MiddlePt())) << "the far corner stays coarse";
    EXPECT_TRUE(watch.complete);
    EXPECT_EQ(watch.gaps, 0) << "a parent left before its children were shown";

    // Moved 500 m east: the loaded tiles are placed again, the same objects.
    Update()->RemoveProviderAss(provider->GetAss());
    // The order matters: the provider leaves the update manager first, so that tiles are not
    // chosen afresh for the moved city, then takes its transform, passes it to the loaded tiles,
    // and a frame runs before the boxes are read.
    provider->SetTransf(fake::Translation(500, 0, 0));
    provider->RefreshTileTransf();
    Engine().Frame();
    std::map<SZKFTGuid, CZKIMBoundingBox> before;
    // These boxes come from the list taken before the move, so they still hold the old positions.
    for (const SShown& s : shown)
        before[s.guid] = s.box;
    const std::vector<SShown> moved = Shown();
    ASSERT_EQ(moved.size(), shown.size());
    for (const SShown& s : moved) {
        // Checked before the map is indexed, as indexing an unknown guid would insert a default
        // box. Together with the equal sizes it shows that the same objects are still there.
        ASSERT_EQ(before.count(s.guid), 1u) << "a tile was loaded again";
        EXPECT_NEAR(s.box.LowPt().GetX(), before[s.guid].LowPt().GetX() + 500, 1e-3);
        EXPECT_NEAR(s.box.LowPt().GetY(), before[s.guid].LowPt().GetY(), 1e-3);
    }
}

}  // namespace
}  // namespace ProviderTest
