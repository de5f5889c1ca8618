// The terrain and map tile provider against the local cloud service: a WMTS
// layer and a quantized-mesh terrain that the project's own tiler writes from
// a generated DEM, one headless engine and one service for the program.
#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/db/model/CZKDBAss.h"
#include "core/db/model/ShowRecords.h"
#include "core/db/providers/CZKDBModTile.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/gis/terrain/IZKTLCesiumTer.h"
#include "core/tool/gis/terrain/IZKTLCesiumTerMgr.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "testing/TempDir.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/project/CZKDBUpdateMgr.h"
#include "testing/db/ServiceManager.h"
#include "testing/db/TestValues.h"
#include "testing/engine/context/HeadlessContext.h"

namespace {

namespace fs = std::filesystem;
namespace fake = ZKSmartDB::testing;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartDB::CZKDBModTile;
using ZKSmartDB::CZKDBModTileProvider;
using ZKSmartTool::IZKTLCesiumTer;

// The DEM and the map layer cover this square of degrees.
constexpr double kWest = 116.0;
constexpr double kSouth = 39.0;
constexpr double kSide = 1.0;
constexpr double kCentreX = kWest + kSide / 2;
constexpr double kCentreY = kSouth + kSide / 2;
constexpr int kDemCells = 129;

// The DEM is a tilted plane, so that a misplaced tile shows as a height step.
double DemHeight(double lon, double lat)
{
    return 100.0 + 2000.0 * (lon - kWest) + 1000.0 * (lat - kSouth);
}

void WriteDem(const std::string& path)
{
    GDALDataset* dataset =
        GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.c_str(), kDemCells, kDemCells, 1, GDT_Float32,
                                                                 nullptr);
    ASSERT_NE(dataset, nullptr);
    const double cell = kSide / kDemCells;
    double geoTransform[6] = {kWest, cell, 0, kSouth + kSide, 0, -cell};
    dataset->SetGeoTransform(geoTransform);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    dataset->SetSpatialRef(&srs);
    std::vector<float> heights(kDemCells * kDemCells);
    for (int row = 0; row < kDemCells; ++row)
        for (int column = 0; column < kDemCells; ++column)
            heights[row * kDemCells + column] =
                float(DemHeight(kWest + (column + 0.5) * cell, kSouth + kSide - (row + 0.5) * cell));
    ASSERT_EQ(dataset->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, kDemCells, kDemCells, heights.data(), kDemCells,
                                                  kDemCells, GDT_Float32, 0, 0, nullptr),
              CE_None);
    GDALClose(dataset);
}

// A 256 x 256 three-channel PNG, served for every map tile in range.
void WritePng(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    GDALDataset* memory = GetGDALDriverManager()->GetDriverByName("MEM")->Create("", 256, 256, 3, GDT_Byte, nullptr);
    ASSERT_NE(memory, nullptr);
    for (int band = 1; band <= 3; ++band)
        memory->GetRasterBand(band)->Fill(band * 60);
    GDALDataset* png = GetGDALDriverManager()->GetDriverByName("PNG")->CreateCopy(path.string().c_str(), memory,
                                                                                   FALSE, nullptr, nullptr, nullptr);
    ASSERT_NE(png, nullptr);
    GDALClose(png);
    GDALClose(memory);
}

std::string Seed()
{
    return R"({"wmts": [
        {"identifier": "city", "dir": "city", "set": "EPSG:4326", "format": "image/png", "maxLevel": 18,
         "bbox": [115.9, 38.9, 117.1, 40.1], "fill": "fill.png"},
        {"identifier": "merc", "dir": "city", "set": "EPSG:3857", "format": "image/png", "maxLevel": 18,
         "bbox": [115.9, 38.9, 117.1, 40.1], "fill": "fill.png"}]})";
}

struct Services
{
    TempDir folder{"zkdb-tiles"};
    std::unique_ptr<HeadlessContext> engine;
    std::unique_ptr<LocalCloud::testing::ServerProcess> server;
};

Services& services()
{
    static Services instance;
    return instance;
}

class ServicesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        GDALAllRegister();
        Services& s = services();
        s.folder.write("Data/readme.txt", "engine data of the tile provider tests");
        s.engine = std::make_unique<HeadlessContext>(s.folder.file("Data") + "/");
        ASSERT_TRUE(s.engine->IsStarted());
        s.server = std::make_unique<LocalCloud::testing::ServerProcess>(Seed());
        ASSERT_TRUE(s.server->Started()) << s.server->Error();
        const fs::path data = s.server->DataFolder();
        WritePng(data / "gis" / "wmts" / "city" / "fill.png");
        WriteDem(s.folder.file("dem.tif"));
        std::unique_ptr<ZKSmartTool::IZKTLCesiumTerMgr> tiler(ZKSmartTool::CreateCesiumTerMgr());
        ASSERT_TRUE(tiler->CvtDemFile(s.folder.wide("dem.tif"), (data / "gis" / "terrain" / "dem").wstring(), nullptr));
    }
    void TearDown() override
    {
        services().server.reset();
        services().engine.reset();
    }
};

::testing::Environment* const servicesEnvironment = ::testing::AddGlobalTestEnvironment(new ServicesEnvironment);

std::wstring ServiceUrl(const std::string& rest)
{
    return CZKTLStrTool::CvtUtf8ToWStr(services().server->Url() + rest);
}

std::wstring MapUrl(const std::string& layer = "city", const std::string& set = "EPSG:4326",
                    const std::string& extra = "")
{
    return ServiceUrl("/wmts?service=WMTS&version=1.0.0&layer=" + layer + "&style=default&tilematrixset=" + set +
                      "&format=image/png" + extra);
}

std::wstring TerUrl()
{
    return ServiceUrl("/gis/terrain/dem");
}

// Looking straight down from the height above the point.
ZKSmartPyramid::SZKTLCamera Above(double x, double y, double height)
{
    ZKSmartPyramid::SZKTLCamera camera;
    camera.position = CZKIMPosition(x, y, height);
    camera.direction = CZKIMVector(0, 0, -1);
    camera.up = CZKIMVector(0, 1, 0);
    camera.nearPlane = 1.0;
    camera.farPlane = 1e7;
    camera.fov = 1.0;
    camera.aspect = 4.0 / 3.0;
    return camera;
}

// The requests of the service after the sequence number: map tiles by the
// level of their TileMatrix, and every request as "route?query status".
struct Requests
{
    std::vector<int> map;
    std::vector<std::string> all;
};

Requests RequestsSince(std::int64_t seq)
{
    Requests requests;
    const web::json::value entries = services().server->Journal(seq);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string route = entries.at(i).at("route").as_string();
        const std::string query = entries.at(i).at("query").as_string();
        requests.all.push_back(route + "?" + query + " " + std::to_string(entries.at(i).at("status").as_integer()));
        const std::size_t matrix = query.find("TileMatrix=");
        if (matrix != std::string::npos) {
            const std::string value = query.substr(matrix, query.find('&', matrix) - matrix);
            requests.map.push_back(std::stoi(value.substr(value.rfind(':') + 1)));
        }
    }
    return requests;
}

std::size_t CountOf(const std::vector<std::string>& requests, const std::string& part)
{
    return std::size_t(std::count_if(requests.begin(), requests.end(), [&part](const std::string& request) {
        return request.find(part) != std::string::npos;
    }));
}

std::int64_t LastSeq()
{
    std::int64_t seq = 0;
    const web::json::value entries = services().server->Journal(0);
    for (std::size_t i = 0; i < entries.size(); ++i)
        seq = std::max<std::int64_t>(seq, entries.at(i).at("seq").as_number().to_int64());
    return seq;
}

int Deepest(const std::vector<int>& levels)
{
    return levels.empty() ? -1 : *std::max_element(levels.begin(), levels.end());
}

class TileProvider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mgr = std::make_unique<ZKSmartDB::CZKDBProjMgr>();
        fake::ConnectManager(*mgr, services().server->Url());
        mgr->SetContext(services().engine->Get());
        proj = static_cast<ZKSmartDB::CZKDBProj*>(
            mgr->CreateProj(fake::TestGuid(9100), L"tiles", L"CIM", CZKIMPosition(kCentreX, kCentreY, 0), temp.wide()));
        ASSERT_NE(proj, nullptr);
        mark = LastSeq();
    }

    void TearDown() override
    {
        if (provider)
            provider->OnRemoveInScene();
        Update()->WaitAllDeleted();
        mgr.reset();
        services().engine->Frame();
    }

    ZKSmartDB::CZKDBUpdateMgr* Update() const { return static_cast<ZKSmartDB::CZKDBUpdateMgr*>(mgr->GetUpdateMgr()); }
    Requests Since() const { return RequestsSince(mark); }
    // Levels of the terrain tiles in the provider's cache.
    std::vector<int> CachedTerrain() const
    {
        std::vector<int> levels;
        const std::string folder = CZKTLStrTool::CvtWStrToUtf8(Folder().substr(1)) + "/ter";
        if (!fs::is_directory(temp.file(folder)))
            return levels;
        for (const std::string& file : temp.files(folder))
            if (file.size() > 8 && file.compare(file.size() - 8, 8, ".terrain") == 0)
                levels.push_back(std::stoi(file));
        return levels;
    }
    // The scene point of a geographic one.
    CZKIMPosition Scene(double lon, double lat) const { return provider->CvtTerPt(CZKIMPosition(lon, lat, 0)); }

    // A provider of the project with its services read.
    bool Make(const std::wstring& terUrl, const std::wstring& mapUrl)
    {
        provider = new CZKDBModTileProvider(proj);
        mgr->AddMod(proj, provider);
        return provider->SetTileUrl(Folder(), terUrl, mapUrl);
    }

    std::wstring Folder() const { return L"/" + proj->GetFolderName() + L"/tiles/" + provider->GetGuid().GetText(); }

    // One selection pass, then the frame that builds what it handed on.
    void Pass(const ZKSmartPyramid::SZKTLCamera& camera)
    {
        provider->OnCamera(camera, ZKSmartTool::SZKTLFrustum::FromCamera(camera), 1024, 768);
        Update()->OnUpdate();
        services().engine->Frame();
    }

    // Passes until the service has had no request in a row of passes, at most 20 s.
    void Settle(const ZKSmartPyramid::SZKTLCamera& camera)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::size_t seen = 0;
        int quiet = 0;
        while (quiet < 60 && std::chrono::steady_clock::now() < end) {
            Pass(camera);
            const std::size_t now = Since().all.size();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }

    // The triangles a tile of the key shows, with the node's terrain.
    ZKSmartZkg::SZKLGZkgGeoTrangle TileTriangles(IZKTLCesiumTer* node)
    {
        CZKDBModTile tile;
        tile.SetPath(Folder());
        tile.SetTileKey(node->GetFlipKey(), node, provider);
        CZKIMBoundingBox box;
        const CZKIMBoundingBox degrees = node->GetDegreeBox();
        box.AddPosition(provider->CvtTerPt(degrees.LowPt()));
        box.AddPosition(provider->CvtTerPt(degrees.HighPt()));
        ZKSmartPyramid::SZKTLBorderInfo border;
        CZKTLGeoTool::GetBoxBorderInfo(box, ZKIM::GeometryPrimitiveResource::CZKIMTransf(), border);
        tile.SetBorderInfo(border);
        auto info = std::make_shared<ZKSmartDB::SZKDBShowInfo>();
        EXPECT_EQ(tile.GetShowInfo(info).get(), L"");
        ZKSmartZkg::SZKLGZkgGeoTrangle all;
        for (const auto& [key, batch] : info->surfaces)
            for (const auto& [layout, set] : batch.trangleMap)
                all.positions.insert(all.positions.end(), set.positions.begin(), set.positions.end());
        return all;
    }

    TempDir temp{"zkdb-tile-proj"};
    std::unique_ptr<ZKSmartDB::CZKDBProjMgr> mgr;
    ZKSmartDB::CZKDBProj* proj = nullptr;
    CZKDBModTileProvider* provider = nullptr;
    std::int64_t mark = 0;
};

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
    // Every terrain tile of level 5 answers 500 twice; one tile of the deepest level is gone (404).
    const fs::path terrain = fs::path(services().server->DataFolder()) / "gis" / "terrain" / "dem";
    fs::path missing;
    int deepestLevel = -1;
    for (const auto& entry : fs::recursive_directory_iterator(terrain))
        if (entry.path().extension() == ".terrain") {
            const int level = std::stoi(entry.path().parent_path().parent_path().filename().string());
            if (level > deepestLevel) {
                deepestLevel = level;
                missing = entry.path();
            }
        }
    ASSERT_FALSE(missing.empty());
    const fs::path kept = missing.string() + ".kept";
    fs::rename(missing, kept);
    const auto fault = services().server->Admin(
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
    EXPECT_LE(askedFor, std::size_t(CZKDBModTileProvider::kMaxTileAttempts)) << "a missing tile is not asked for forever";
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
    ASSERT_EQ(services().server->Admin("POST", "/_admin/faults",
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

}  // namespace
