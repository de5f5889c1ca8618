// The provider's flat tiles as the OpenGL view shows them: the imagery of the
// "quads" layer, every tile in four coloured quadrants, seen where it is
// served, and a hole with its wall and floor cut into the loaded tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/db/project/EngineCamera.h"
#include "core/db/providers/tests/TileProviderFixture.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Image.h"
#include "platform/engine/Players.h"
#include "platform/engine/Render.h"
#include "testing/db/TestValues.h"
#include "testing/engine/LogCapture.h"

namespace TileTest {
namespace {

namespace fake = ZKSmartDB::testing;
using Colour = std::array<int, 3>;

// A point on the ground and the colour the view must show there.
struct SSample
{
    CZKIMPosition point;
    Colour expected;
};

// The floor and walls of a hole without a wall image.
constexpr Colour kEarth = {237, 189, 101};

// Colours compared by hue: each scaled to its largest channel, so that the
// light on a surface does not change which one it is.
double HueDistance(const Colour& a, const Colour& b)
{
    const double ma = std::max(1, *std::max_element(a.begin(), a.end()));
    const double mb = std::max(1, *std::max_element(b.begin(), b.end()));
    double sum = 0.0;
    for (int c = 0; c < 3; ++c)
        sum += std::pow(a[std::size_t(c)] / ma - b[std::size_t(c)] / mb, 2);
    return std::sqrt(sum);
}

std::string Text(const Colour& c)
{
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

// The candidate a colour is nearest to by hue.
template <std::size_t N>
std::size_t Nearest(const Colour& seen, const std::array<Colour, N>& candidates)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < N; ++i)
        if (HueDistance(seen, candidates[i]) < HueDistance(seen, candidates[best]))
            best = i;
    return best;
}

std::array<Colour, 5> Candidates()
{
    std::array<Colour, 5> all;
    for (std::size_t i = 0; i < 4; ++i)
        all[i] = {kQuadrantColours[i][0], kQuadrantColours[i][1], kQuadrantColours[i][2]};
    all[4] = kEarth;
    return all;
}

class TileProviderPixels : public TileProvider
{
protected:
    void SetUp() override
    {
        TileProvider::SetUp();
        ASSERT_STREQ(Unigine::Render::get()->getBackendName(), "opengl")
            << "OpenGL 4.3 through EGL is missing (scripts/setup installs Mesa)";
        ASSERT_TRUE(Make(L"", MapUrl("quads")));
        ASSERT_TRUE(provider->IsFlatTerrain());
        provider->SetRequestTimeout(std::chrono::milliseconds(300));
        BeforeView();
        middle = Scene(kCentreX, kCentreY);
        ZKSmartUnigine::IZKUNEngineMgr* engine = Engine()->GetEngineMgr();
        engine->SetCameraProjection(60.0f, 1.0f, 1e6f);
        PlaceCamera(*engine);
        engine->GetViewSize(width, height);
        ASSERT_TRUE(FirstView()) << "the tiles of the view were not shown";
    }
    void TearDown() override
    {
        // Also ends the held requests.
        Server().Admin("DELETE", "/_admin/faults");
        TileProvider::TearDown();
    }

    // The services are read, the camera is not yet placed.
    virtual void BeforeView() {}
    // Obliquely from the south, 2 km above the ground, 4 km from the middle of the layer.
    virtual void PlaceCamera(ZKSmartUnigine::IZKUNEngineMgr& engine)
    {
        engine.SetCameraPosition(CZKIMPosition(middle.GetX(), middle.GetY() - 4000.0, 2000.0));
        engine.SetCameraDirection(CZKIMVector(0, 2, -1).normalise(), CZKIMVector(0, 1, 2).normalise());
    }
    // Straight down from 2 km: fewer tiles, for the tests that load the view again and again.
    void LookDown(ZKSmartUnigine::IZKUNEngineMgr& engine)
    {
        engine.SetCameraPosition(CZKIMPosition(middle.GetX(), middle.GetY(), 2000.0));
        engine.SetCameraDirection(CZKIMVector(0, 0, -1), CZKIMVector(0, 1, 0));
    }
    // Passes until the view's tiles are shown and the service has been quiet for a while.
    virtual bool FirstView()
    {
        ViewPass();
        for (int i = 0; i < 2000 && !Loaded(); ++i)
            ViewPass();
        return Loaded();
    }

    // Selection passes without a frame drawn, until the view's tiles are
    // shown and nothing was queued for a row of them, for at most a minute
    // (a busy machine answers the failing tiles' retries slowly); a frame at the end.
    bool ShownQuietly()
    {
        int still = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (still < 20 && std::chrono::steady_clock::now() < end) {
            QuickPass();
            still = Update()->GetOpCount() == 0 && !Tiles().empty() ? still + 1 : 0;
        }
        Engine().Frame();
        return still >= 20;
    }

    // The samples that show the imagery served there.
    std::size_t RightOf(const std::vector<SSample>& samples)
    {
        const std::vector<Colour> seen = Colours(samples);
        const std::array<Colour, 5> candidates = Candidates();
        std::size_t right = 0;
        for (std::size_t i = 0; i < samples.size(); ++i)
            right += candidates[Nearest(seen[i], candidates)] == samples[i].expected ? 1 : 0;
        return right;
    }

    // Selection passes at the same camera until every one of at least 16
    // samples is right, the view drawn and looked at every 64 passes, for at
    // most twenty seconds.
    bool RecoversAtTheSameCamera()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            for (int i = 0; i < 64; ++i)
                QuickPass();
            Engine().Frame();
            const std::vector<SSample> samples = QuadrantSamples();
            if (samples.size() >= 16 && RightOf(samples) == samples.size())
                return true;
        }
        return false;
    }

    // A selection pass and the update manager's frame work, without drawing.
    void QuickPass()
    {
        const ZKSmartPyramid::SZKTLCamera camera = ZKSmartDB::ReadEngineCamera(*Engine()->GetEngineMgr());
        provider->OnCamera(camera, ZKSmartTool::SZKTLFrustum::FromCamera(camera), width, height);
        Update()->OnUpdate();
    }

    // The engine camera's view handed to the provider, then a frame.
    void ViewPass()
    {
        const ZKSmartPyramid::SZKTLCamera camera = ZKSmartDB::ReadEngineCamera(*Engine()->GetEngineMgr());
        provider->OnCamera(camera, ZKSmartTool::SZKTLFrustum::FromCamera(camera), width, height);
        Update()->OnUpdate();
        Engine().Frame();
    }

    // The view's tiles are shown and the service has been quiet for a while.
    bool Loaded()
    {
        const std::size_t requests = Since().all.size();
        quiet = requests == seen && Update()->GetOpCount() == 0 ? quiet + 1 : 0;
        seen = requests;
        return quiet >= 60 && !Tiles().empty();
    }

    std::vector<CZKIMBoundingBox> Tiles() const
    {
        std::vector<ZKSmartUnigine::IZKUNSceneObject*> objects;
        Engine()->GetSceneManager()->GetSceneObjects(objects);
        std::vector<CZKIMBoundingBox> boxes;
        for (ZKSmartUnigine::IZKUNSceneObject* object : objects) {
            CZKIMBoundingBox box;
            if (object->GetWorldBoundBox(box) && box.HighPt().GetZ() - box.LowPt().GetZ() < 1.0)
                boxes.push_back(box);
        }
        return boxes;
    }

    bool OnScreen(const CZKIMPosition& point, int margin) const
    {
        int x = 0, y = 0;
        ZKSmartUnigine::GetCurrentPlayer()->getScreenPosition(
            x, y, Unigine::Math::dvec3(point.GetX(), point.GetY(), point.GetZ()), int(width), int(height));
        return x >= margin && y >= margin && x < int(width) - margin && y < int(height) - margin;
    }

    // The imagery colour at a ground point: the quadrant of the finest shown tile there.
    Colour Imagery(const CZKIMPosition& point, const std::vector<CZKIMBoundingBox>& tiles) const
    {
        const CZKIMBoundingBox* finest = nullptr;
        for (const CZKIMBoundingBox& box : tiles)
            if (box.LowPt().GetX() <= point.GetX() && point.GetX() <= box.HighPt().GetX() &&
                box.LowPt().GetY() <= point.GetY() && point.GetY() <= box.HighPt().GetY() &&
                (!finest || box.HighPt().GetX() - box.LowPt().GetX() < finest->HighPt().GetX() - finest->LowPt().GetX()))
                finest = &box;
        if (!finest)
            return {-1, -1, -1};
        const bool east = point.GetX() > finest->MiddlePt().GetX();
        const bool north = point.GetY() > finest->MiddlePt().GetY();
        const int* c = kQuadrantColours[(north ? 0 : 2) + (east ? 1 : 0)];
        return {c[0], c[1], c[2]};
    }

    // The quadrant middles on screen of the shown tiles nearest the middle of the view, 64 of them.
    std::vector<SSample> QuadrantSamples() const
    {
        const std::vector<CZKIMBoundingBox> shown = Tiles();
        std::vector<CZKIMBoundingBox> tiles = shown;
        std::sort(tiles.begin(), tiles.end(), [this](const CZKIMBoundingBox& a, const CZKIMBoundingBox& b) {
            return a.MiddlePt().DistToPt(middle) < b.MiddlePt().DistToPt(middle);
        });
        std::vector<SSample> samples;
        for (const CZKIMBoundingBox& box : tiles)
            for (const double fy : {0.25, 0.75})
                for (const double fx : {0.25, 0.75}) {
                    const CZKIMPosition p(box.LowPt().GetX() + fx * (box.HighPt().GetX() - box.LowPt().GetX()),
                                          box.LowPt().GetY() + fy * (box.HighPt().GetY() - box.LowPt().GetY()),
                                          box.MiddlePt().GetZ());
                    if (samples.size() < 64 && OnScreen(p, 4))
                        samples.push_back({p, Imagery(p, shown)});
                }
        return samples;
    }

    // The view shows the imagery served at each sample.
    void ExpectServedImagery(const std::vector<SSample>& samples)
    {
        const std::vector<Colour> seen = Colours(samples);
        const std::array<Colour, 5> candidates = Candidates();
        for (std::size_t i = 0; i < samples.size(); ++i)
            EXPECT_EQ(candidates[Nearest(seen[i], candidates)], samples[i].expected)
                << "sample " << i << " shows " << Text(seen[i]) << ", served " << Text(samples[i].expected);
    }

    // The view's colours at the samples.
    std::vector<Colour> Colours(const std::vector<SSample>& samples)
    {
        ZKSmartUnigine::CZKUNImage image;
        EXPECT_TRUE(Engine()->GetEngineMgr()->RenderToImage(int(width), int(height), image));
        std::vector<Colour> colours;
        const auto player = ZKSmartUnigine::GetCurrentPlayer();
        for (const SSample& sample : samples) {
            int x = 0, y = 0;
            player->getScreenPosition(
                x, y, Unigine::Math::dvec3(sample.point.GetX(), sample.point.GetY(), sample.point.GetZ()), int(width),
                int(height));
            const Unigine::Image::Pixel p = image.GetImagePtr() ? image.GetImagePtr()->get2D(x, y) : Unigine::Image::Pixel();
            colours.push_back({p.i[0], p.i[1], p.i[2]});
        }
        return colours;
    }

    CZKIMPosition middle;
    double width = 0.0, height = 0.0;
    std::size_t seen = 0;
    int quiet = 0;
};

TEST_F(TileProviderPixels, EachTileShowsItsImageryWhereItIsServed)
{
    const std::vector<SSample> samples = QuadrantSamples();
    ASSERT_EQ(samples.size(), 64u);
    ExpectServedImagery(samples);
}

// A hole through the loaded tiles shows its earth-coloured floor and walls
// inside and leaves the imagery around it as it was; removed, it gives the
// imagery back.
TEST_F(TileProviderPixels, AHoleShowsItsWallAndFloorUntilItIsRemoved)
{
    // A square 800 m across in the middle of the view, from 60 m below the ground to 60 m above it.
    constexpr double kHalf = 400.0;
    const double x = middle.GetX(), y = middle.GetY();
    ZKSmartPyramid::SZKTLHoleInfo hole;
    hole.border = {CZKIMPosition(x - kHalf, y - kHalf, 0), CZKIMPosition(x + kHalf, y - kHalf, 0),
                   CZKIMPosition(x + kHalf, y + kHalf, 0), CZKIMPosition(x - kHalf, y + kHalf, 0)};
    hole.bottom = -60.0;
    hole.height = 120.0;
    // 64 ground points 200 m apart across the hole and around it, each 100 m or more from its edge.
    std::vector<SSample> samples;
    std::vector<bool> inside;
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            const double dx = (i - 3.5) * 200.0, dy = (j - 3.5) * 200.0;
            samples.push_back({CZKIMPosition(x + dx, y + dy, 0), kEarth});
            inside.push_back(std::fabs(dx) < kHalf && std::fabs(dy) < kHalf);
        }
    const std::vector<Colour> before = Colours(samples);
    const std::array<Colour, 5> candidates = Candidates();
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_NE(candidates[Nearest(before[i], candidates)], kEarth) << "sample " << i << " before the cut";

    ASSERT_TRUE(provider->AddHole(fake::TestGuid(1), hole, true));
    provider->RefreshHole();
    for (int i = 0; i < 3; ++i)
        ViewPass();
    const std::vector<Colour> cut = Colours(samples);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (inside[i])
            EXPECT_EQ(candidates[Nearest(cut[i], candidates)], kEarth)
                << "sample " << i << " inside the hole shows " << Text(cut[i]);
        else
            EXPECT_EQ(cut[i], before[i]) << "sample " << i << " outside the hole changed";
    }

    provider->RemoveHole(fake::TestGuid(1));
    provider->RefreshHole();
    for (int i = 0; i < 3; ++i)
        ViewPass();
    EXPECT_EQ(Colours(samples), before) << "the imagery is back where the hole was";
}

// A project whose centre lies high above the flat map, as a city on a
// plateau: the scene's heights are counted from the centre, so the map lies
// 1600 m below the scene's origin, and a camera 150 m above the centre, with
// the editor's clip planes, looks down on it from 1750 m.
class HighProjectCentre : public TileProviderPixels
{
protected:
    HighProjectCentre() { centreHeight = 1600.0; }
    void PlaceCamera(ZKSmartUnigine::IZKUNEngineMgr& engine) override
    {
        engine.SetCameraProjection(60.0f, 0.001f, 1e10f);
        engine.SetCameraPosition(CZKIMPosition(middle.GetX(), middle.GetY(), 150.0));
        engine.SetCameraDirection(CZKIMVector(0, 0, -1), CZKIMVector(0, 1, 0));
    }
};

TEST_F(HighProjectCentre, TheMapFarBelowTheCentreShowsItsImagery)
{
    ASSERT_LT(middle.GetZ(), -1500.0) << "the map lies below the scene's origin";
    const std::vector<SSample> samples = QuadrantSamples();
    ASSERT_GE(samples.size(), 16u);
    ExpectServedImagery(samples);
}

// How the map service fails every tile while the faults are armed: an error
// status (a 404 takes the same way), a cut image and a page of its own.
struct SImageryFault
{
    const char* name;
    const char* fault;
};

void PrintTo(const SImageryFault& fault, std::ostream* out)
{
    *out << fault.name;
}

class ImageryFaults : public TileProviderPixels, public ::testing::WithParamInterface<SImageryFault>
{
protected:
    void BeforeView() override
    {
        const auto armed = Server().Admin("POST", "/_admin/faults", GetParam().fault);
        ASSERT_EQ(armed.status, 200) << armed.body;
    }
    bool FirstView() override { return ShownQuietly(); }
    void PlaceCamera(ZKSmartUnigine::IZKUNEngineMgr& engine) override { LookDown(engine); }

    // The engine reports the broken images it is given (from its own threads,
    // so the lines are not read here).
    LogCapture log;
};

TEST_P(ImageryFaults, ShowUntexturedGroundUntilTheServiceIsBackThenTheSameCameraMendsIt)
{
    const std::vector<SSample> samples = QuadrantSamples();
    ASSERT_GE(samples.size(), 16u);
    EXPECT_EQ(RightOf(samples), 0u) << "no imagery while the service fails";
    const std::filesystem::path cache = temp.path() / CZKTLStrTool::CvtWStrToUtf8(Folder().substr(1));
    // Each image with the time it was written.
    const auto keptImages = [&] {
        std::map<std::filesystem::path, std::filesystem::file_time_type> kept;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(cache / "map", error))
            if (entry.path().extension() == ".png")
                kept.emplace(entry.path(), entry.last_write_time(error));
        return kept;
    };
    // Failed tiles are asked again, so a broken image may lie between its
    // download and the check that deletes it; none is kept for good: each one
    // seen goes, or is written again, within a few passes.
    auto kept = keptImages();
    for (int pass = 0; pass < 100 && !kept.empty(); ++pass) {
        ViewPass();
        const auto now = keptImages();
        for (auto image = kept.begin(); image != kept.end();) {
            const auto found = now.find(image->first);
            image = found != now.end() && found->second == image->second ? std::next(image) : kept.erase(image);
        }
    }
    EXPECT_TRUE(kept.empty()) << kept.begin()->first << ": nothing broken is kept";
    // The service stays unable for a while longer; then, back, it is asked
    // for the imagery again within a few dozen passes, not hundreds.
    for (int pass = 0; pass < 300; ++pass)
        QuickPass();
    ASSERT_EQ(Server().Admin("DELETE", "/_admin/faults").status, 200);
    const std::int64_t back = LastSeq();
    int passes = 0;
    while (passes < 400 && RequestsSince(back).map.empty()) {
        QuickPass();
        ++passes;
    }
    EXPECT_LE(passes, 64) << "passes before the imagery was asked for again";
    EXPECT_TRUE(RecoversAtTheSameCamera());
}

INSTANTIATE_TEST_SUITE_P(
    Service, ImageryFaults,
    ::testing::Values(
        SImageryFault{"Error", R"({"pathPrefix": "/wmts", "count": 100000, "status": 500})"},
        SImageryFault{"ShortBody", R"({"pathPrefix": "/wmts", "count": 100000, "bodyBytes": 60})"},
        SImageryFault{"HtmlPage", R"({"pathPrefix": "/wmts", "count": 100000, "body": "<html>Service busy</html>"})"}),
    [](const ::testing::TestParamInfo<SImageryFault>& info) { return std::string(info.param.name); });

// The first map tile request hangs until the end of the test: the rest of the
// view loads meanwhile, and that tile is asked again after its time-out.
class HangingImagery : public TileProviderPixels
{
protected:
    void BeforeView() override
    {
        const auto armed = Server().Admin("POST", "/_admin/faults",
                                          R"({"pathPrefix": "/wmts", "count": 1, "holdMs": 60000})");
        ASSERT_EQ(armed.status, 200) << armed.body;
    }
    bool FirstView() override { return true; }
    void PlaceCamera(ZKSmartUnigine::IZKUNEngineMgr& engine) override { LookDown(engine); }
};

TEST_F(HangingImagery, HoldsNoOtherTileAndIsAskedAgain)
{
    EXPECT_TRUE(RecoversAtTheSameCamera()) << "the view is whole while the first request still hangs";
}

}  // namespace
}  // namespace TileTest
