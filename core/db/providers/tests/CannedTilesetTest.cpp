// The 3D Tiles provider and its tile content on canned responses instead of
// the service: the whole city streams, a view away from it refines nothing, a
// content that is missing at first or hangs is asked again and shown once it
// comes, a tileset that cannot be read says why, and a tile whose texture
// cannot be fetched is shown without it and says so.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/db/model/ShowRecords.h"
#include "core/db/providers/CZKDBMod3DTile.h"
#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/detail/ProviderFetch.h"
#include "core/db/providers/tests/CityFixture.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/tool/util/CZKTLJson.h"
#include "testing/db/CannedAssets.h"

namespace ProviderTest {
namespace {

const std::wstring kCannedCity = L"http://canned.test/city";

class CannedTileset : public CityFixture
{
protected:
    void SetUp() override
    {
        CityFixture::SetUp();
        assets->ServeFolder(kCannedCity, ServedFolder("city"));
    }

    // A flattened provider that fetches from the canned responses.
    CZKDBMod3DTileProvider* Provider()
    {
        auto* provider = new CZKDBMod3DTileProvider(proj);
        ZKSmartTool::CZKTLJson properties;
        ZKSmartTool::CZKTLJson::Parse(LR"({"flatten3DTiles": true})", properties);
        provider->LoadForwardInfo(properties, properties);
        provider->SetAssetAccessor(assets);
        return provider;
    }

    void LookDownOnTheCity(double height)
    {
        const CZKIMPosition centre = city.CityBox().MiddlePt();
        LookDownFrom(CZKIMPosition(centre.GetX(), centre.GetY(), height));
    }

    // One textured triangle of a text glTF under the base address, its buffer
    // and image served as given, as the content of a tile the assembly holds.
    CZKDBMod3DTile* TexturedTriangle(CZKDBAss& ass, const std::string& name, const std::string& buffer,
                                     int imageStatus, const std::string& image)
    {
        const std::wstring base = L"http://canned.test/" + std::wstring(name.begin(), name.end());
        assets->Serve(base + L"/tri.bin", 200, buffer);
        assets->Serve(base + L"/tex.png", imageStatus, image);
        assets->Serve(base + L"/tile.gltf", 200, R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
        "nodes":[{"mesh":0}],"meshes":[{"primitives":[{"attributes":{"POSITION":0},"material":0}]}],
        "materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}}],
        "textures":[{"source":0}],"images":[{"uri":"tex.png"}],
        "buffers":[{"uri":"tri.bin","byteLength":36}],"bufferViews":[{"buffer":0,"byteLength":36}],
        "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}]})");
        auto fetch = std::make_shared<detail::CProviderFetch>();
        fetch->SetAccessor(assets);
        auto tile = std::make_unique<CZKDBMod3DTile>();
        CZKDBMod3DTile* content = tile.get();
        tile->SetPath(ProjFolder("tileset/" + name) + L"tile.gltf");
        tile->SetUrl(base, L"/tile.gltf");
        tile->SetFetch(fetch, nullptr);
        ass.SetMod(std::move(tile));
        return content;
    }

    // The triangle's 36 bytes of positions.
    static std::string TriangleBuffer()
    {
        std::string bytes(36, '\0');
        const float corners[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        std::memcpy(bytes.data(), corners, sizeof corners);
        return bytes;
    }

    std::shared_ptr<fake::CCannedAssets> assets = std::make_shared<fake::CCannedAssets>();
};

TEST_F(CannedTileset, StreamsAndAsksAgainForAContentThatWasMissing)
{
    const std::wstring q1 = kCannedCity + L"/q1.b3dm";
    assets->Serve(q1, 404, "not yet");
    CZKDBMod3DTileProvider* provider = Provider();
    ASSERT_TRUE(provider->Set3DTileUrl(ProjFolder("tileset/canned"), kCannedCity));
    EXPECT_TRUE(provider->GetReadReport().Ok());
    Show(provider);
    LookDownOnTheCity(3000);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CountOf(Shown(), Level::root), 1) << "the root stands in for its quadrants";
    EXPECT_GE(assets->Requests(q1), 1);
    EXPECT_FALSE(std::filesystem::exists(ProjFolderPath("tileset/canned") / "q1.b3dm"));

    assets->Serve(q1, 200, BytesOf(ServedFolder("city") / "q1.b3dm"));
    ASSERT_TRUE(FramesUntil([this] {
        const std::vector<SShown> shown = Shown();
        return CountOf(shown, Level::quadrant) == 4 && CountOf(shown, Level::root) == 0;
    }));
}

TEST_F(CannedTileset, AViewAwayFromTheCityRefinesNothingAndEachFileIsFetchedOnce)
{
    CZKDBMod3DTileProvider* provider = Provider();
    ASSERT_TRUE(provider->Set3DTileUrl(ProjFolder("tileset/away"), kCannedCity));
    Show(provider);
    const CZKIMPosition target = leaves.front().MiddlePt();
    const CZKIMPosition eye(target.GetX(), target.GetY(), 300);
    // Up into the sky: the city is out of view, its root stands in.
    LookDownFrom(eye);
    Engine()->GetEngineMgr()->SetCameraDirection(ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 0, 1),
                                                 ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 1, 0));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CountOf(Shown(), Level::root), 1);
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(assets->Requests(kCannedCity + L"/q0.b3dm"), 0);
    EXPECT_EQ(assets->Requests(kCannedCity + L"/leaf-0.b3dm"), 0);

    // Down again: the view fills as before, children fetched ahead of their parent's build only once.
    LookDownFrom(eye);
    ASSERT_TRUE(Settle());
    const std::vector<SShown> shown = Shown();
    EXPECT_TRUE(ShowsLeafAt(shown, target));
    EXPECT_EQ(CountOf(shown, Level::root), 0);
    for (const wchar_t* file : {L"/tileset.json", L"/root.b3dm", L"/q0.b3dm", L"/leaf-0.b3dm", L"/leaf-1.b3dm"})
        EXPECT_EQ(assets->Requests(kCannedCity + file), 1) << fake::Narrow(file);
}

TEST_F(CannedTileset, ASlowContentTimesOutAndIsAskedAgainOnceTheServerAnswers)
{
    const std::wstring q2 = kCannedCity + L"/q2.b3dm";
    assets->Hold(q2);
    CZKDBMod3DTileProvider* provider = Provider();
    provider->SetRequestTimeout(std::chrono::milliseconds(100));
    ASSERT_TRUE(provider->Set3DTileUrl(ProjFolder("tileset/slow"), kCannedCity));
    Show(provider);
    LookDownOnTheCity(3000);
    ASSERT_TRUE(FramesUntil([this] { return assets->HeldCount() >= 1; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CountOf(Shown(), Level::root), 1) << "the root stands in while the content hangs";
    assets->Release();
    ASSERT_TRUE(FramesUntil([this] {
        const std::vector<SShown> shown = Shown();
        return CountOf(shown, Level::quadrant) == 4 && CountOf(shown, Level::root) == 0;
    }));
    EXPECT_GE(assets->Requests(q2), 1);
}

TEST_F(CannedTileset, ATilesetThatCannotBeReadSaysWhy)
{
    const struct {
        const char* name;
        int status;
        std::string body;
        const char* reason;
    } cases[] = {
        {"missing", 404, "gone", "error response errorcode=404gone"},
        {"truncated", 200, R"({"asset":{"version":"1.0"},"root":{)", "the tileset cannot be read"},
        {"a page of the server", 200, "<html>maintenance</html>", "the tileset cannot be read"},
    };
    for (const auto& c : cases) {
        const std::string copy = std::string("broken-") + c.name;
        const std::wstring base = L"http://canned.test/" + std::wstring(copy.begin(), copy.end());
        assets->Serve(base + L"/tileset.json", c.status, c.body);
        std::unique_ptr<CZKDBMod3DTileProvider> provider(Provider());
        EXPECT_FALSE(provider->Set3DTileUrl(ProjFolder("tileset/" + copy), base)) << c.name;
        const std::string reason = fake::Narrow(provider->GetReadReport().FirstError());
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        EXPECT_FALSE(std::filesystem::exists(ProjFolderPath("tileset/" + copy) / "tileset.json")) << c.name;
    }
}

TEST_F(CannedTileset, ATileThatLostItsTextureIsShownAndSaysSo)
{
    // One textured triangle of a text glTF: its buffer comes, its image does not.
    CZKDBAss ass(proj);
    CZKDBMod3DTile* content = TexturedTriangle(ass, "textured", TriangleBuffer(), 404, "no image");
    const std::wstring base = L"http://canned.test/textured";
    auto info = std::make_shared<SZKDBShowInfo>();
    EXPECT_EQ(fake::Narrow(content->GetShowInfo(info).get()), "");
    const std::vector<std::wstring> warnings = content->GetShowWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(fake::Narrow(warnings.front()).find("\"tex.png\" could not be fetched: error response errorcode=404"),
              std::string::npos)
        << fake::Narrow(warnings.front());
    EXPECT_EQ(assets->Requests(base + L"/tri.bin"), 1);
}

// Files that do not read are deleted, so that the next attempt fetches them again.
TEST_F(CannedTileset, ATextTilesBrokenBufferAndImageAreNotKept)
{
    CZKDBAss ass(proj);
    CZKDBMod3DTile* content = TexturedTriangle(ass, "broken-parts", TriangleBuffer().substr(0, 10), 200, "no png at all");
    const std::wstring base = L"http://canned.test/broken-parts";
    const std::filesystem::path folder = ProjFolderPath("tileset/broken-parts");

    // A buffer too short: nothing is shown and no part of the tile stays.
    const std::wstring failed = content->GetShowInfo(std::make_shared<SZKDBShowInfo>()).get();
    EXPECT_NE(failed, L"");
    for (const char* file : {"tile.gltf", "tri.bin", "tex.png"})
        EXPECT_FALSE(std::filesystem::exists(folder / file)) << file << ": " << fake::Narrow(failed);

    // The buffer whole, the image still broken: shown without its image, which goes.
    assets->Serve(base + L"/tri.bin", 200, TriangleBuffer());
    EXPECT_EQ(fake::Narrow(content->GetShowInfo(std::make_shared<SZKDBShowInfo>()).get()), "");
    EXPECT_EQ(assets->Requests(base + L"/tri.bin"), 2);
    EXPECT_TRUE(std::filesystem::exists(folder / "tri.bin"));
    EXPECT_TRUE(std::filesystem::exists(folder / "tile.gltf"));
    EXPECT_FALSE(std::filesystem::exists(folder / "tex.png"));
}

}  // namespace
}  // namespace ProviderTest
