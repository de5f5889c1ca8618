// The I3S layer provider on the engine with the real update manager: a grid
// layer of two levels under a root without geometry.
#include <algorithm>
#include <filesystem>

#include "core/db/providers/CZKDBModI3sProvider.h"
#include "core/db/providers/tests/ProviderEngineFixture.h"
#include "testing/db/I3sLayerWriter.h"

namespace ProviderTest {
namespace {

using fake::SI3sLayerWriter;

constexpr double kNodeSize = 2000.0;

// Level 1 nodes are 2 km wide, their children 1 km.
bool IsFine(const CZKIMBoundingBox& box)
{
    return box.HighPt().GetX() - box.LowPt().GetX() < kNodeSize * 0.75;
}

class I3sStreaming : public ProviderEngineFixture
{
protected:
    void SetUp() override
    {
        ProviderEngineFixture::SetUp();
        std::string error;
        ASSERT_TRUE(layer.Write(ServedFolder("layer"), error)) << error;
    }

    CZKDBModI3sProvider* AddLayer()
    {
        auto* provider = new CZKDBModI3sProvider(proj);
        EXPECT_TRUE(provider->SetI3sLayer(ProjFolder("i3s/layer"), ServedUrl("layer"), true));
        Show(provider);
        return provider;
    }

    // The middle of each 1 km square of the layer.
    static SCoverWatch SquareWatch()
    {
        SCoverWatch watch;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                watch.points.emplace_back(-kNodeSize * 0.75 + c * kNodeSize / 2, -kNodeSize * 0.75 + r * kNodeSize / 2);
        return watch;
    }

    SI3sLayerWriter layer = SI3sLayerWriter::Grid(2, kNodeSize, 2, 1500.0);
};

TEST_F(I3sStreaming, NodesRefineUnderTheCameraAndParentsWaitForTheirChildren)
{
    AddLayer();
    SCoverWatch watch = SquareWatch();
    LookDownFrom(CZKIMPosition(-1500, -1500, 8000));
    ASSERT_TRUE(Settle([&watch](const std::vector<SShown>& shown) { watch(shown); }));
    std::vector<SShown> shown = Shown();
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](const SShown& s) { return IsFine(s.box); }));

    LookDownFrom(CZKIMPosition(-1500, -1500, 600));
    ASSERT_TRUE(Settle([&watch](const std::vector<SShown>& shown) { watch(shown); }));
    shown = Shown();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const SShown& s) { return IsFine(s.box) && CoversXY(s.box, -1500, -1500); }));
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const SShown& s) { return !IsFine(s.box) && CoversXY(s.box, 1500, 1500); }))
        << "the far node stays coarse";
    EXPECT_TRUE(watch.complete);
    EXPECT_EQ(watch.gaps, 0) << "a parent left before its children were shown";
}

TEST_F(I3sStreaming, AMissingNodeIsPolledABoundedNumberOfTimesAndReported)
{
    const SI3sLayerWriter::SNode& lost = layer.nodes[layer.nodes[1].children.front()];
    const std::filesystem::path dir = ServedFolder("layer") / "nodes" / lost.id;
    std::filesystem::remove_all(dir);
    CZKDBModI3sProvider* provider = AddLayer();
    const std::int64_t mark = JournalMark();
    LookDownFrom(CZKIMPosition(-1500, -1500, 600));
    ASSERT_TRUE(FramesUntil([this] { return mgr->GetLastError().find(L"could not be read") != std::wstring::npos; }));
    // Whatever it would still ask for, it asks for before the view settles.
    ASSERT_TRUE(Settle());
    Update()->RemoveProviderAss(provider->GetAss());

    // Only the lost node's document is missing, asked for once per attempt.
    const SServed served = ServedSince(mark);
    EXPECT_EQ(served.missing, int(CZKDBModI3sProvider::kNodeAttempts));
    EXPECT_GT(served.ok, 0);
}

}  // namespace
}  // namespace ProviderTest
