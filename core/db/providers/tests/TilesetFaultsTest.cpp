// The 3D Tiles provider against a service that misbehaves: a content that
// fails or comes broken is not kept, is asked again at the same camera, and
// meanwhile its parent stands in for it and its siblings; an additive tile
// keeps its content with its children.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/tests/CityFixture.h"
#include "core/tool/util/CZKTLJson.h"

namespace ProviderTest {
namespace {

class TilesetFaults : public CityFixture
{
protected:
    void TearDown() override
    {
        // Also ends the held requests.
        Server().Admin("DELETE", "/_admin/faults");
        CityFixture::TearDown();
    }

    // A flattened provider on the served folder, in a folder of its own, read
    // and handed to the scene, with a short time-out.
    void AddTileset(const std::string& served, const std::string& copy)
    {
        auto* provider = new CZKDBMod3DTileProvider(proj);
        ZKSmartTool::CZKTLJson properties;
        ZKSmartTool::CZKTLJson::Parse(LR"({"flatten3DTiles": true})", properties);
        provider->LoadForwardInfo(properties, properties);
        provider->SetRequestTimeout(std::chrono::milliseconds(300));
        ASSERT_TRUE(provider->Set3DTileUrl(ProjFolder("tileset/" + copy), ServedUrl(served)));
        Show(provider);
    }

    static void Arm(const std::string& fault)
    {
        const auto armed = Server().Admin("POST", "/_admin/faults", fault);
        ASSERT_EQ(armed.status, 200) << armed.body;
    }

    void LookDownOnTheCity(double height)
    {
        const CZKIMPosition centre = city.CityBox().MiddlePt();
        LookDownFrom(CZKIMPosition(centre.GetX(), centre.GetY(), height));
    }
};

// How the service fails the content of the second quadrant until the faults are cleared.
struct SContentFault
{
    const char* name;
    std::string fault;
};

void PrintTo(const SContentFault& fault, std::ostream* out)
{
    *out << fault.name;
}

class ContentFaults : public TilesetFaults, public ::testing::WithParamInterface<SContentFault>
{
};

TEST_P(ContentFaults, AreNotKeptAndAreAskedAgainWhileTheParentStandsIn)
{
    const std::string served = BytesOf(ServedFolder("city") / "q1.b3dm");
    ASSERT_GT(served.size(), 100u);
    std::string fault = GetParam().fault;
    const std::size_t half = fault.find("HALF");
    if (half != std::string::npos)
        fault.replace(half, 4, std::to_string(served.size() / 2));
    Arm(fault);
    AddTileset("city", "faults");
    // The root is refined here and the quadrants are fine enough.
    LookDownOnTheCity(3000);
    ASSERT_TRUE(Settle());
    const std::vector<SShown> failing = Shown();
    EXPECT_EQ(CountOf(failing, Level::root), 1) << "the root stands in for its quadrants";
    EXPECT_EQ(CountOf(failing, Level::quadrant), 0) << "no quadrant is drawn over the root";
    const std::filesystem::path cached = ProjFolderPath("tileset/faults") / "q1.b3dm";
    // The content is asked again meanwhile, so a broken copy may lie between its download and the
    // check that deletes it; none is kept: a copy seen goes, or is written again, within a few frames.
    std::error_code absent;
    const auto seen = std::filesystem::last_write_time(cached, absent);
    EXPECT_TRUE(absent || FramesUntil([&] {
        std::error_code gone;
        return std::filesystem::last_write_time(cached, gone) != seen || gone;
    })) << "a broken copy is not kept";

    ASSERT_EQ(Server().Admin("DELETE", "/_admin/faults").status, 200);
    ASSERT_TRUE(FramesUntil([this] {
        const std::vector<SShown> shown = Shown();
        return CountOf(shown, Level::quadrant) == 4 && CountOf(shown, Level::root) == 0;
    })) << "the content is asked again at the same camera";
    EXPECT_EQ(BytesOf(cached), served) << "the cache holds the file as served";
}

INSTANTIATE_TEST_SUITE_P(
    Service, ContentFaults,
    ::testing::Values(
        SContentFault{"Error", R"({"pathPrefix": "/gis/files/city/q1.b3dm", "count": 1000, "status": 500})"},
        SContentFault{"Missing", R"({"pathPrefix": "/gis/files/city/q1.b3dm", "count": 1000, "status": 404})"},
        SContentFault{"Hang", R"({"pathPrefix": "/gis/files/city/q1.b3dm", "count": 1000, "holdMs": 60000})"},
        SContentFault{"ShortBody", R"({"pathPrefix": "/gis/files/city/q1.b3dm", "count": 1000, "bodyBytes": HALF})"},
        SContentFault{"HtmlPage", R"({"pathPrefix": "/gis/files/city/q1.b3dm", "count": 1000,
                                      "body": "<html><body>Service busy</body></html>"})"}),
    [](const ::testing::TestParamInfo<SContentFault>& info) { return std::string(info.param.name); });

TEST_F(TilesetFaults, AnAdditiveTileKeepsItsContentWithItsChildren)
{
    // The city again, its root refining by adding: the quadrants inherit it.
    const std::filesystem::path folder = ServedFolder("city-add");
    if (!std::filesystem::exists(folder / "tileset.json")) {
        std::filesystem::copy(ServedFolder("city"), folder, std::filesystem::copy_options::recursive);
        std::string text = BytesOf(folder / "tileset.json");
        const std::size_t replace = text.find("\"REPLACE\"");
        ASSERT_NE(replace, std::string::npos);
        ASSERT_EQ(text.find("\"REPLACE\"", replace + 1), std::string::npos) << "the children inherit the root's";
        text.replace(replace, 9, "\"ADD\"");
        std::ofstream(folder / "tileset.json", std::ios::binary | std::ios::trunc) << text;
    }
    AddTileset("city-add", "add");
    for (const double height : {3000.0, 1000.0}) {
        LookDownOnTheCity(height);
        ASSERT_TRUE(Settle()) << height;
        const std::vector<SShown> shown = Shown();
        EXPECT_EQ(CountOf(shown, Level::root), 1) << height;
        EXPECT_EQ(CountOf(shown, Level::quadrant), 4) << height;
    }
    EXPECT_GT(CountOf(Shown(), Level::leaf), 0) << "the refined quadrants add their leaves";
}

}  // namespace
}  // namespace ProviderTest
