/*
 * Drives a tile provider with chosen cameras against a local service and reads the effect from the
 * service's journal, the terrain cache on disk and the triangles of single tiles. The global
 * environment starts the engine and the service and writes the tile data once. SetUp creates a
 * project and then marks the journal; Make adds the provider, and Pass feeds it one camera and one
 * frame. Settle and PassUntil repeat Pass, and Since lists the requests made after the mark. A
 * test has to call Make before Folder, Scene or a pass, since these use the provider.
 */
#include "core/db/providers/tests/TileProviderFixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/db/model/ShowRecords.h"
#include "core/db/providers/CZKDBModTile.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/db/ServiceManager.h"
#include "testing/db/TestValues.h"

namespace TileTest {

namespace fs = std::filesystem;
namespace fake = ZKSmartDB::testing;

namespace {

// The folder is declared first and so destroyed last, after the engine that holds a path inside
// it.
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
        Services& s = services();
        s.folder.write("Data/readme.txt", "engine data of the tile provider tests");
        s.engine = std::make_unique<HeadlessContext>(s.folder.file("Data") + "/");
        ASSERT_TRUE(s.engine->IsStarted());
        s.server = std::make_unique<LocalCloud::testing::ServerProcess>(Seed());
        ASSERT_TRUE(s.server->Started()) << s.server->Error();
        // The data is written after the service has started, because the target folder is asked
        // from the running service.
        ASSERT_EQ(WriteData(s.server->DataFolder(), s.folder.path()), "");
    }
    void TearDown() override
    {
        // The service is stopped before the engine, in reverse of the start.
        services().server.reset();
        services().engine.reset();
    }
};

::testing::Environment* const servicesEnvironment = ::testing::AddGlobalTestEnvironment(new ServicesEnvironment);

}  // namespace

HeadlessContext& Engine()
{
    return *services().engine;
}

LocalCloud::testing::ServerProcess& Server()
{
    return *services().server;
}

std::wstring ServiceUrl(const std::string& rest)
{
    return CZKTLStrTool::CvtUtf8ToWStr(Server().Url() + rest);
}

std::wstring MapUrl(const std::string& layer, const std::string& set, const std::string& extra)
{
    // The extra text is appended as it stands, so it has to bring its own "&". Layer and set must
    // belong together: "merc" goes with "EPSG:3857", not with the default set.
    return ServiceUrl("/wmts?service=WMTS&version=1.0.0&layer=" + layer + "&style=default&tilematrixset=" + set +
                      "&format=image/png" + extra);
}

std::wstring TerUrl()
{
    return ServiceUrl("/gis/terrain/dem");
}

ZKSmartPyramid::SZKTLCamera Above(double x, double y, double height)
{
    ZKSmartPyramid::SZKTLCamera camera;
    camera.position = CZKIMPosition(x, y, height);
    camera.direction = CZKIMVector(0, 0, -1);
    // The up vector must not be parallel to the view along -Z, so it points along +Y.
    camera.up = CZKIMVector(0, 1, 0);
    camera.nearPlane = 1.0;
    camera.farPlane = 1e7;
    camera.fov = 1.0;
    camera.aspect = 4.0 / 3.0;
    return camera;
}

Requests RequestsSince(std::int64_t seq)
{
    Requests requests;
    const web::json::value entries = Server().Journal(seq);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string route = entries.at(i).at("route").as_string();
        const std::string query = entries.at(i).at("query").as_string();
        requests.all.push_back(route + "?" + query + " " + std::to_string(entries.at(i).at("status").as_integer()));
        const std::size_t matrix = query.find("TileMatrix=");
        if (matrix != std::string::npos) {
            // For "TileMatrix=EPSG:4326:7&TileRow=3" the value is cut at the "&" and the digits
            // after its last colon give level 7. If no "&" follows, the count becomes very large
            // and substr stops at the end of the string. A value without a colon would make stoi
            // throw.
            const std::string value = query.substr(matrix, query.find('&', matrix) - matrix);
            requests.map.push_back(std::stoi(value.substr(value.rfind(':') + 1)));
        }
    }
    return requests;
}

std::size_t CountOf(const std::vector<std::string>& requests, const std::string& part)
{
    // A request counts once however often the part occurs in it. The entries include route, query
    // and status, so the part can be taken from any of them.
    return std::size_t(std::count_if(requests.begin(), requests.end(), [&part](const std::string& request) {
        return request.find(part) != std::string::npos;
    }));
}

std::int64_t LastSeq()
{
    // An empty journal gives 0, which as a mark takes in everything that follows.
    std::int64_t seq = 0;
    const web::json::value entries = Server().Journal(0);
    for (std::size_t i = 0; i < entries.size(); ++i)
        seq = std::max<std::int64_t>(seq, entries.at(i).at("seq").as_number().to_int64());
    return seq;
}

int Deepest(const std::vector<int>& levels)
{
    // -1 lies below level 0, so "no tiles at all" can be told from "only the top level".
    return levels.empty() ? -1 : *std::max_element(levels.begin(), levels.end());
}

void TileProvider::SetUp()
{
    mgr = std::make_unique<ZKSmartDB::CZKDBProjMgr>();
    fake::ConnectManager(*mgr, Server().Url());
    mgr->SetContext(Engine().Get());
    proj = static_cast<ZKSmartDB::CZKDBProj*>(
        mgr->CreateProj(fake::TestGuid(9100), L"tiles", L"CIM", CZKIMPosition(kCentreX, kCentreY, centreHeight),
                       temp.wide()));
    ASSERT_NE(proj, nullptr);
    // Taken last, so that requests made while connecting and creating the project do not appear in
    // Since().
    mark = LastSeq();
}

void TileProvider::TearDown()
{
    // The provider is null when a test never called Make. It leaves the scene first and the
    // deletions are awaited while the manager, and with it the update manager, still exists. The
    // closing frame runs on the shared engine without the manager.
    if (provider)
        provider->OnRemoveInScene();
    Update()->WaitAllDeleted();
    mgr.reset();
    Engine().Frame();
}

std::vector<int> TileProvider::CachedTerrain() const
{
    std::vector<int> levels;
    // Folder() begins with a slash; dropping it makes the path relative to the temporary folder.
    const std::string folder = CZKTLStrTool::CvtWStrToUtf8(Folder().substr(1)) + "/ter";
    // A missing folder means that no terrain has been cached, which is a valid result and not a
    // failure.
    if (!fs::is_directory(temp.file(folder)))
        return levels;
    for (const std::string& file : temp.files(folder))
        if (file.size() > 8 && file.compare(file.size() - 8, 8, ".terrain") == 0)
            levels.push_back(std::stoi(file));
    return levels;
}

bool TileProvider::Make(const std::wstring& terUrl, const std::wstring& mapUrl)
{
    provider = new CZKDBModTileProvider(proj);
    // The manager takes over the provider here, so the fixture keeps a plain pointer and does not
    // delete it.
    mgr->AddMod(proj, provider);
    return provider->SetTileUrl(Folder(), terUrl, mapUrl);
}

std::wstring TileProvider::Folder() const
{
    return L"/" + proj->GetFolderName() + L"/tiles/" + provider->GetGuid().GetText();
}

void TileProvider::Pass(const ZKSmartPyramid::SZKTLCamera& camera)
{
    // The view size of 1024 by 768 has the same 4:3 ratio as the aspect set in Above. The camera
    // comes first so that the update and the frame after it work on this selection.
    provider->OnCamera(camera, ZKSmartTool::SZKTLFrustum::FromCamera(camera), 1024, 768);
    Update()->OnUpdate();
    Engine().Frame();
}

void TileProvider::Settle(const ZKSmartPyramid::SZKTLCamera& camera)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::size_t seen = 0;
    int quiet = 0;
    // Ends after 60 passes in a row without a new request; a single new one sets the count back to
    // 0. With 3 ms of sleep per pass that is at least 180 ms of silence. Reaching the 20 s limit
    // also ends the loop and is not reported.
    while (quiet < 60 && std::chrono::steady_clock::now() < end) {
        Pass(camera);
        const std::size_t now = Since().all.size();
        quiet = now == seen ? quiet + 1 : 0;
        seen = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

bool TileProvider::PassUntil(const ZKSmartPyramid::SZKTLCamera& camera, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the clock, so the outcome of the last pass still counts, and
    // no pass is made when it already holds.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        Pass(camera);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return true;
}

ZKSmartZkg::SZKLGZkgGeoTrangle TileProvider::TileTriangles(IZKTLCesiumTer* node)
{
    // This tile is a local object used just to produce its geometry. Its path, key and border are
    // set before GetShowInfo is called.
    ZKSmartDB::CZKDBModTile tile;
    tile.SetPath(Folder());
    tile.SetTileKey(node->GetFlipKey(), node, provider);
    CZKIMBoundingBox box;
    const CZKIMBoundingBox degrees = node->GetDegreeBox();
    // The degree box is converted to scene points at two opposite corners, and the box grows to
    // hold both, whichever of them ends up lower.
    box.AddPosition(provider->CvtTerPt(degrees.LowPt()));
    box.AddPosition(provider->CvtTerPt(degrees.HighPt()));
    ZKSmartPyramid::SZKTLBorderInfo border;
    CZKTLGeoTool::GetBoxBorderInfo(box, ZKIM::GeometryPrimitiveResource::CZKIMTransf(), border);
    tile.SetBorderInfo(border);
    auto info = std::make_shared<ZKSmartDB::SZKDBShowInfo>();
    EXPECT_EQ(tile.GetShowInfo(info).get(), L"");
    ZKSmartZkg::SZKLGZkgGeoTrangle all;
    // Merges the positions from all surfaces and layouts into one list; the other parts of each
    // set are not copied.
    for (const auto& [key, batch] : info->surfaces)
        for (const auto& [layout, set] : batch.trangleMap)
            all.positions.insert(all.positions.end(), set.positions.begin(), set.positions.end());
    return all;
}

}  // namespace TileTest
