// The terrain and map tile provider against the local cloud service: refinement,
// cracks, failing tiles, the three modes, revalidation and holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/db/providers/tests/TileProviderFixture.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/tool/gis/terrain/IZKTLCesiumTerMgr.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/cloud/services/gis/WmtsService.h"
#include "testing/db/CannedAssets.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/TestValues.h"

namespace TileTest {
namespace {

namespace fs = std::filesystem;
namespace fake = ZKSmartDB::testing;

TEST_F(TileProvider, TerrainAndImageryRefineAsTheCameraDescends)
{
    ASSERT_TRUE(Make(TerUrl(), MapUrl()));
    CZKIMPosition centre;
    ASSERT_TRUE(provider->GetCenterMapPt(centre));
    EXPECT_NEAR(centre.GetX(), kCentreX, kSide);

    const CZKIMPosition middle = Scene(kCentreX, kCentreY);
    std::vector<int> deepest;
    for (const double height : {400000.0, 60000.0, 8000.0}) {
        Settle(Above(middle.GetX(), middle.GetY(), height));
        deepest.push_back(Deepest(CachedTerrain()));
    }
    EXPECT_LT(deepest[0], deepest[2]) << "refined as it came closer";
    EXPECT_LE(deepest[0], deepest[1]);
    const std::vector<int> terrain = CachedTerrain();
    ASSERT_FALSE(terrain.empty());
    EXPECT_GE(*std::min_element(terrain.begin(), terrain.end()), 2) << "levels 0 and 1 are never shown";
    EXPECT_FALSE(Since().map.empty()) << "the imagery of the tiles was fetched";
    // The tiles of the view and their imagery are in the provider's cache.
    EXPECT_FALSE(temp.files(CZKTLStrTool::CvtWStrToUtf8(Folder().substr(1)) + "/map").empty());
}

// With terrain, and with flat tiles (no terrain service).
class RisingAgain : public TileProvider, public ::testing::WithParamInterface<bool>
{
};

TEST_P(RisingAgain, ShowsTheCoarseTilesAloneOnceMore)
{
    ASSERT_TRUE(Make(GetParam() ? TerUrl() : std::wstring(), MapUrl()));
    ASSERT_EQ(provider->IsFlatTerrain(), !GetParam());
    const CZKIMPosition middle = Scene(kCentreX, kCentreY);
    // The count of shown tiles once nothing is queued and it stayed the same for a row of passes.
    const auto shownOnceStill = [this](const ZKSmartPyramid::SZKTLCamera& camera) {
        Settle(camera);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::size_t last = 0;
        int still = 0;
        while (still < 60 && std::chrono::steady_clock::now() < end) {
            Pass(camera);
            std::vector<ZKSmartUnigine::IZKUNSceneObject*> objects;
            Engine()->GetSceneManager()->GetSceneObjects(objects);
            still = Update()->GetOpCount() == 0 && objects.size() == last ? still + 1 : 0;
            last = objects.size();
        }
        return last;
    };
    const std::size_t high = shownOnceStill(Above(middle.GetX(), middle.GetY(), 400000.0));
    const std::size_t low = shownOnceStill(Above(middle.GetX(), middle.GetY(), 8000.0));
    ASSERT_GT(high, 0u);
    ASSERT_NE(low, high) << "the low view shows other tiles";
    // The deeper tiles loaded meanwhile lie under the coarse tiles shown again and go.
    EXPECT_EQ(shownOnceStill(Above(middle.GetX(), middle.GetY(), 400000.0)), high);
}

INSTANTIATE_TEST_SUITE_P(Terrain, RisingAgain, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Terrain" : "Flat"; });

TEST_F(TileProvider, BuildsTheCameraLeftEndWhenNoShownTileCoversThem)
{
    ASSERT_TRUE(Make(TerUrl(), MapUrl()));
    const CZKIMPosition middle = Scene(kCentreX, kCentreY);
    const ZKSmartPyramid::SZKTLCamera high = Above(middle.GetX(), middle.GetY(), 400000.0);
    Settle(high);
    // The level of the tiles that stand in for the deeper ones in the high view.
    const int standIn = Deepest(CachedTerrain());
    ASSERT_GE(standIn, 2);
    const auto levelPath = [](int level) { return "/gis/terrain/dem/" + std::to_string(level) + "/"; };

    // Whatever happens, the service answers the held requests by the end.
    struct ClearFaults
    {
        ~ClearFaults() { Server().Admin("DELETE", "/_admin/faults", ""); }
    } clearFaults;
    // Coming down, the stand-ins are replaced by their children and the
    // grandchildren are held by the service.
    const auto hold = Server().Admin("POST", "/_admin/faults",
                                     R"({"pathPrefix": ")" + levelPath(standIn + 2) +
                                         R"(", "count": 1000, "holdMs": 60000})");
    ASSERT_EQ(hold.status, 200) << hold.body;
    Settle(Above(middle.GetX(), middle.GetY(), 2000.0));
    ASSERT_GE(Deepest(CachedTerrain()), standIn + 1) << "the stand-ins were replaced";
    EXPECT_TRUE(provider->IsLoading()) << "the held tiles are being built";

    // Back up, the stand-ins are built again and fail, so no shown tile sweeps the held ones away.
    const std::string terFolder = CZKTLStrTool::CvtWStrToUtf8(Folder().substr(1)) + "/ter";
    for (const std::string& file : temp.files(terFolder))
        if (file.rfind(std::to_string(standIn) + "/", 0) == 0)
            fs::remove(temp.file(terFolder + "/" + file));
    ASSERT_EQ(Server().Admin("DELETE", "/_admin/faults", "").status, 200);
    const auto failing = Server().Admin("POST", "/_admin/faults",
                                        R"({"pathPrefix": ")" + levelPath(standIn) +
                                            R"(", "count": 100000, "status": 500})");
    ASSERT_EQ(failing.status, 200) << failing.body;

    // The held builds end once the service answers; then nothing stays queued.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool idle = false;
    while (!idle && std::chrono::steady_clock::now() < end) {
        Pass(high);
        // Between the tries of the failing stand-ins.
        idle = Update()->GetOpCount() == 0 && !provider->IsLoading();
    }
    EXPECT_TRUE(idle) << Update()->GetOpCount() << " requests queued, provider "
                      << (provider->IsLoading() ? "loading" : "idle");
}

TEST_F(TileProvider, NeighbouringTilesMeetWithoutCracks)
{
    ASSERT_TRUE(Make(TerUrl(), MapUrl()));
    // Down the quadtree to the deepest level with two tiles side by side inside the DEM.
    std::vector<IZKTLCesiumTer*> nodes = provider->GetTerMgr()->GetRootTerAry();
    IZKTLCesiumTer* west = nullptr;
    IZKTLCesiumTer* east = nullptr;
    while (!nodes.empty()) {
        for (IZKTLCesiumTer* a : nodes)
            for (IZKTLCesiumTer* b : nodes) {
                const auto ka = a->GetTileKey();
                const auto kb = b->GetTileKey();
                const CZKIMBoundingBox box = a->GetDegreeBox();
                if (ka.level >= 2 && kb.x == ka.x + 1 && kb.y == ka.y && box.LowPt().GetX() > kWest &&
                    b->GetDegreeBox().HighPt().GetX() < kWest + kSide && box.LowPt().GetY() > kSouth &&
                    box.HighPt().GetY() < kSouth + kSide) {
                    west = a;
                    east = b;
                }
            }
        std::vector<IZKTLCesiumTer*> next;
        for (IZKTLCesiumTer* node : nodes)
            for (IZKTLCesiumTer* child : node->GetSubTerAry(true))
                next.push_back(child);
        nodes = next;
    }
    ASSERT_TRUE(west && east) << "no two neighbouring tiles inside the DEM";
    EXPECT_GE(west->GetTileKey().level, 7);
    const auto left = TileTriangles(west);
    const auto right = TileTriangles(east);
    ASSERT_FALSE(left.positions.empty());
    ASSERT_FALSE(right.positions.empty());
    const double edge = west->GetDegreeBox().HighPt().GetX();
    // The heights of both tiles along the shared meridian, as (latitude, z)
    // pairs; the skirts that hang below the edges are left out.
    const auto onEdge = [this, edge](const ZKSmartZkg::SZKLGZkgGeoTrangle& tri) {
        std::map<long long, double> top;
        for (const CZKIMPosition& p : tri.positions) {
            const CZKIMPosition geo = proj->CvtLocalToGeo(p);
            if (std::fabs(geo.GetX() - edge) < 1e-6) {
                const auto [at, added] = top.emplace(std::llround(geo.GetY() * 1e7), p.GetZ());
                if (!added)
                    at->second = std::max(at->second, p.GetZ());
            }
        }
        std::vector<std::pair<double, double>> points;
        for (const auto& [lat, z] : top)
            points.emplace_back(lat / 1e7, z);
        return points;
    };
    const auto a = onEdge(left);
    const auto b = onEdge(right);
    ASSERT_GE(a.size(), 2u);
    ASSERT_GE(b.size(), 2u);
    // Every edge point of one tile lies on the edge line of the other.
    for (const auto& [y, z] : a) {
        const auto upper = std::lower_bound(b.begin(), b.end(), std::make_pair(y, -1e300));
        if (upper == b.begin() || upper == b.end())
            continue;
        const auto lower = upper - 1;
        const double t = (y - lower->first) / std::max(1e-9, upper->first - lower->first);
        EXPECT_NEAR(z, lower->second + t * (upper->second - lower->second), 0.5) << "at latitude " << y;
    }
    // And the heights are those of the DEM there, placed where they belong.
    for (const auto& [lat, z] : a)
        EXPECT_NEAR(z, DemHeight(edge, lat), 5.0) << "at latitude " << lat;
}

TEST_F(TileProvider, FailingTilesRetryBoundedlyAndTheRestOfTheViewLoads)
{
    // Every terrain tile of level 5 answers 500 twice; the tile of the deepest
    // level under the view's middle is gone (404).
    const fs::path terrain = fs::path(Server().DataFolder()) / "gis" / "terrain" / "dem";
    int deepestLevel = -1;
    for (const auto& entry : fs::recursive_directory_iterator(terrain))
        if (entry.path().extension() == ".terrain")
            deepestLevel =
                std::max(deepestLevel, std::stoi(entry.path().parent_path().parent_path().filename().string()));
    // Geographic tiles of 180 / 2^level degrees, counted from the south-west.
    const double degrees = 180.0 / std::ldexp(1.0, deepestLevel);
    const fs::path missing = terrain / std::to_string(deepestLevel) /
                             std::to_string(int(std::floor((kCentreX + 180.0) / degrees))) /
                             (std::to_string(int(std::floor((kCentreY + 90.0) / degrees))) + ".terrain");
    ASSERT_TRUE(fs::exists(missing)) << missing;
    const fs::path kept = missing.string() + ".kept";
    fs::rename(missing, kept);
    const auto fault = Server().Admin(
        "POST", "/_admin/faults", R"({"method": "GET", "pathPrefix": "/gis/terrain/dem/5/", "count": 2, "status": 500})");
    ASSERT_EQ(fault.status, 200) << fault.body;

    ASSERT_TRUE(Make(TerUrl(), MapUrl()));
    const CZKIMPosition middle = Scene(kCentreX, kCentreY);
    Settle(Above(middle.GetX(), middle.GetY(), 2000));
    fs::rename(kept, missing);

    const Requests requests = Since();
    // The only terrain tile the service lacks.
    const std::size_t askedFor = CountOf(requests.all, "/gis/terrain/{name}/{path+}? 404");
    EXPECT_GE(askedFor, 1u);
    // Asked again after 2, 4, 8, ... passes: a few times while the view settles, not on every pass.
    EXPECT_LE(askedFor, 8u) << "a missing tile is asked again with growing gaps";
    EXPECT_EQ(CountOf(requests.all, " 500"), 2u) << "the armed failures were met";
    // The failed level-5 tiles came in the end.
    const std::vector<int> levels = CachedTerrain();
    EXPECT_NE(std::find(levels.begin(), levels.end(), 5), levels.end());
    EXPECT_GE(Deepest(levels), deepestLevel - 1) << "the rest of the view went on refining";
}

TEST_F(TileProvider, FlatAndMapOnlyModesFetchNoTerrain)
{
    // Flat: no terrain service, the map's extent makes flat tiles.
    ASSERT_TRUE(Make(L"", MapUrl()));
    EXPECT_TRUE(provider->IsFlatTerrain());
    const CZKIMPosition centre = Scene(kCentreX, kCentreY);
    Settle(Above(centre.GetX(), centre.GetY(), 30000));
    EXPECT_TRUE(CachedTerrain().empty());
    EXPECT_EQ(CountOf(Since().all, "/gis/terrain/"), 0u);
    EXPECT_FALSE(Since().map.empty());
    provider->OnRemoveInScene();
    provider = nullptr;
    mark = LastSeq();

    // Map only: the map's own coordinates are the project's, no terrain manager.
    ASSERT_TRUE(Make(TerUrl(), MapUrl("merc", "EPSG:3857", "&localproj=1")));
    EXPECT_EQ(provider->GetTerMgr(), nullptr);
    const CZKIMPosition middle = provider->GetAllBox().MiddlePt();
    Settle(Above(middle.GetX(), middle.GetY(), 30000));
    EXPECT_EQ(CountOf(Since().all, "/gis/terrain/"), 0u);
    EXPECT_FALSE(Since().map.empty());
}

// EPSG:3857 is the registered code of the Web Mercator set that 900913 names
// too: terrain tiles take their imagery from it alike.
TEST_F(TileProvider, TerrainOverAMapInEpsg3857IsTextured)
{
    ASSERT_TRUE(Make(TerUrl(), MapUrl("merc", "EPSG:3857")));
    ASSERT_NE(provider->GetTerMgr(), nullptr);
    const CZKIMPosition middle = Scene(kCentreX, kCentreY);
    // The served area's edge answers 404, which the provider keeps probing, so
    // the service never falls quiet: wait for a served map tile instead.
    const auto servedMapTile = [this] {
        const std::vector<std::string> all = Since().all;
        return std::any_of(all.begin(), all.end(), [](const std::string& request) {
            return request.find("Request=GetTile") != std::string::npos && request.size() >= 4 &&
                   request.compare(request.size() - 4, 4, " 200") == 0;
        });
    };
    EXPECT_TRUE(PassUntil(Above(middle.GetX(), middle.GetY(), 60000),
                          [&] { return !CachedTerrain().empty() && servedMapTile(); }))
        << "the terrain tiles fetched their Web Mercator imagery";
    EXPECT_EQ(mgr->GetLastError().find(L"no support espg"), std::wstring::npos);
}

TEST_F(TileProvider, CachedServiceFilesAreRevalidatedAndKeptWhenTheServiceFails)
{
    ASSERT_TRUE(Make(TerUrl(), MapUrl()));
    const std::string capabilities =
        CZKTLStrTool::CvtWStrToUtf8(Folder().substr(1)) + "/map/wmts-getcapabilities.xml";
    ASSERT_TRUE(fs::is_regular_file(temp.file(capabilities)));
    const auto fetches = [this] { return CountOf(Since().all, "Request=GetCapabilities"); };
    ASSERT_EQ(fetches(), 1u);
    // Fresh: read from the cache.
    provider->ChangeProjMapCenterPt();
    EXPECT_EQ(fetches(), 1u);

    // Old, and the service fails (the change reads the services twice): the old copy serves.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(temp.file(capabilities), old);
    ASSERT_EQ(Server().Admin("POST", "/_admin/faults",
                                       R"({"method": "GET", "pathPrefix": "/wmts", "count": 2, "status": 500})")
                  .status,
              200);
    provider->ChangeProjMapCenterPt();
    EXPECT_EQ(fetches(), 3u);
    EXPECT_NE(provider->GetMapTileMatrixSet(), nullptr) << "still usable from the old copy";
    EXPECT_LT(fs::last_write_time(temp.file(capabilities)), old + std::chrono::hours(1));

    // Old, and the service answers: replaced once, then fresh.
    provider->ChangeProjMapCenterPt();
    EXPECT_EQ(fetches(), 4u);
    EXPECT_GT(fs::last_write_time(temp.file(capabilities)), old + std::chrono::hours(1));
    EXPECT_NE(provider->GetMapTileMatrixSet(), nullptr);
}

TEST_F(TileProvider, HolesAreCheckedReplacedSavedAndDroppedWithTheServices)
{
    ASSERT_TRUE(Make(TerUrl(), MapUrl()));
    ZKSmartPyramid::SZKTLHoleInfo hole;
    hole.border = {CZKIMPosition(0, 0, 0), CZKIMPosition(0, 100, 0), CZKIMPosition(100, 100, 0),
                   CZKIMPosition(100, 0, 0)};
    hole.bottom = -20;
    hole.height = 30;
    ZKSmartPyramid::SZKTLHoleInfo tooFew = hole;
    tooFew.border.resize(2);
    ZKSmartPyramid::SZKTLHoleInfo negative = hole;
    negative.height = -1;
    EXPECT_FALSE(provider->AddHole(fake::TestGuid(1), tooFew, true));
    EXPECT_FALSE(provider->AddHole(fake::TestGuid(1), negative, true));
    ASSERT_TRUE(provider->AddHole(fake::TestGuid(1), hole, true));

    ZKSmartPyramid::SZKTLHoleInfo stored;
    bool haveWall = false;
    ASSERT_TRUE(provider->GetHoleInfo(fake::TestGuid(1), stored, haveWall));
    EXPECT_TRUE(haveWall);
    ASSERT_EQ(stored.border.size(), 5u) << "closed";
    EXPECT_EQ(stored.border[1], CZKIMPosition(100, 0, 0)) << "counter-clockwise";

    // The same GUID again replaces the hole, its wall flag included.
    hole.border[2] = CZKIMPosition(50, 50, 0);
    ASSERT_TRUE(provider->AddHole(fake::TestGuid(1), hole, false));
    std::vector<ZKSmartFormat::SZKFTGuid> guids;
    provider->GetAllHole(guids);
    ASSERT_EQ(guids.size(), 1u);
    ASSERT_TRUE(provider->GetHoleInfo(fake::TestGuid(1), stored, haveWall));
    EXPECT_FALSE(haveWall);
    EXPECT_NE(std::find(stored.border.begin(), stored.border.end(), CZKIMPosition(50, 50, 0)), stored.border.end());

    // Saved and read back by a second provider.
    ZKSmartDB::CZKDBMod::Json root;
    ZKSmartDB::CZKDBMod::Json properties;
    ASSERT_TRUE(provider->SaveForwardInfo(root, properties));
    CZKDBModTileProvider copy(proj);
    ASSERT_TRUE(copy.LoadForwardInfo(root, properties));
    guids.clear();
    copy.GetAllHole(guids);
    ASSERT_EQ(guids.size(), 1u);
    ZKSmartPyramid::SZKTLHoleInfo loaded;
    ASSERT_TRUE(copy.GetHoleInfo(fake::TestGuid(1), loaded, haveWall));
    EXPECT_EQ(loaded.border, stored.border);
    EXPECT_DOUBLE_EQ(loaded.bottom, -20);

    // Other services: the holes and the provider's cache go.
    ASSERT_TRUE(fs::exists(temp.file(CZKTLStrTool::CvtWStrToUtf8(Folder().substr(1)) + "/map")));
    provider->ChangeTileUrl(MapUrl(), TerUrl());
    guids.clear();
    provider->GetAllHole(guids);
    EXPECT_TRUE(guids.empty());
    provider->RemoveHole(fake::TestGuid(1));
}

TEST_F(TileProvider, AMapServiceOnCannedResponsesSaysWhyItCannotBeRead)
{
    LocalCloud::WmtsLayer layer;
    layer.identifier = "L";
    layer.dir = "L";
    layer.tileSet = "EPSG:4326";
    layer.format = "image/png";
    layer.maxLevel = 3;
    layer.west = 116.0;
    layer.south = 39.0;
    layer.east = 117.0;
    layer.north = 40.0;
    const std::wstring map = L"http://canned.test/wmts?service=WMTS&layer=L&tilematrixset=EPSG:4326";
    const std::wstring capabilities = map + L"&Request=GetCapabilities";
    const struct {
        const char* name;
        int status;
        std::string body;
        const char* reason;  // "" when it reads
    } cases[] = {
        {"served", 200, LocalCloud::WmtsCapabilities({layer}), ""},
        {"missing", 404, "no such service", "the capabilities could not be fetched: error response errorcode=404"},
        {"other layer", 200, LocalCloud::WmtsCapabilities({[&layer] {
             LocalCloud::WmtsLayer other = layer;
             other.identifier = "M";
             return other;
         }()}),
         "no layer \"L\""},
    };
    for (const auto& c : cases) {
        auto assets = std::make_shared<fake::CCannedAssets>();
        assets->Serve(capabilities, c.status, c.body);
        CZKDBModTileProvider canned(proj);
        canned.SetAssetAccessor(assets);
        const std::wstring folder = L"/" + proj->GetFolderName() + L"/tiles/canned-" + canned.GetGuid().GetText();
        EXPECT_EQ(canned.SetTileUrl(folder, L"", map), !*c.reason) << c.name;
        const std::string reason = fake::Narrow(canned.GetReadReport().FirstError());
        if (*c.reason)
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        else
            EXPECT_EQ(reason, "") << c.name;
        EXPECT_EQ(assets->Requests(capabilities), 1) << c.name;
    }
}

}  // namespace
}  // namespace TileTest
