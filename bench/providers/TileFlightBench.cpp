// The terrain and map tile provider over the generated DEM and WMTS layer of
// the local cloud service: tiles selected, fetched and built per second while
// the camera flies a fixed path, against plain GETs of the same tiles through
// the same client library with as many requests in flight; and the selection
// of one camera update once about 500 tiles are shown.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/PlainGet.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/project/CZKDBUpdateMgr.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/UrlEscape.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "testing/TempDir.h"
#include "testing/db/ServiceManager.h"
#include "testing/db/TestValues.h"
#include "testing/engine/context/HeadlessContext.h"
#include "tools/sample_data/TileServiceData.h"

namespace {

namespace fs = std::filesystem;
namespace tiles = ZKSmartDB::testing::tiles;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartDB::CZKDBModTileProvider;

// The provider's tile downloads run on the network layer's eight download threads.
constexpr unsigned kInFlight = 8;
constexpr double kViewWidth = 1280.0;
constexpr double kViewHeight = 720.0;
const std::string kMapQuery = "/wmts?service=WMTS&version=1.0.0&layer=city&style=default&tilematrixset=EPSG:4326"
                              "&format=image/png";

struct Services
{
    TempDir folder{"zk-tile-flight"};
    std::unique_ptr<HeadlessContext> engine;
    std::unique_ptr<LocalCloud::testing::ServerProcess> server;

    Services()
    {
        folder.write("Data/readme.txt", "engine data of the tile flight benchmark");
        engine = std::make_unique<HeadlessContext>(folder.file("Data") + "/", std::vector<std::string>{"-video_app", "null"});
        if (!engine->IsStarted())
            throw std::runtime_error("the engine did not start");
        server = std::make_unique<LocalCloud::testing::ServerProcess>(tiles::Seed());
        if (!server->Started())
            throw std::runtime_error("the service did not start: " + server->Error());
        const std::string failure = tiles::WriteData(server->DataFolder(), folder.path());
        if (!failure.empty())
            throw std::runtime_error(failure);
    }
};

Services& services()
{
    static Services instance;
    return instance;
}

// The camera obliquely over the ground, looking east and down.
ZKSmartPyramid::SZKTLCamera Looking(const CZKIMPosition& eye)
{
    ZKSmartPyramid::SZKTLCamera camera;
    camera.position = eye;
    camera.direction = CZKIMVector(2, 0, -1).normalise();
    camera.up = CZKIMVector(1, 0, 2).normalise();
    camera.nearPlane = 1.0;
    camera.farPlane = 1e6;
    camera.fov = 1.0;
    camera.aspect = kViewWidth / kViewHeight;
    return camera;
}

// A project of its own with a tile provider of the service, its cache empty:
// the DEM's terrain, or flat terrain.
struct Session
{
    TempDir folder{"zk-tile-flight-proj"};
    std::unique_ptr<ZKSmartDB::CZKDBProjMgr> mgr = std::make_unique<ZKSmartDB::CZKDBProjMgr>();
    ZKSmartDB::CZKDBProj* proj = nullptr;
    CZKDBModTileProvider* provider = nullptr;
    std::wstring cache;

    explicit Session(bool flat = false)
    {
        Services& s = services();
        ZKSmartDB::testing::ConnectManager(*mgr, s.server->Url());
        mgr->SetContext(s.engine->Get());
        proj = static_cast<ZKSmartDB::CZKDBProj*>(mgr->CreateProj(ZKSmartDB::testing::TestGuid(9300), L"flight",
                                                                   L"CIM", CZKIMPosition(tiles::kCentreX, tiles::kCentreY, 0),
                                                                   folder.wide()));
        if (!proj)
            throw std::runtime_error("cannot make the project");
        provider = new CZKDBModTileProvider(proj);
        mgr->AddMod(proj, provider);
        cache = L"/" + proj->GetFolderName() + L"/tiles/" + provider->GetGuid().GetText();
        const std::string url = s.server->Url();
        if (!provider->SetTileUrl(cache, flat ? L"" : CZKTLStrTool::CvtUtf8ToWStr(url + "/gis/terrain/dem"),
                                  CZKTLStrTool::CvtUtf8ToWStr(url + kMapQuery)))
            throw std::runtime_error("the provider cannot read the services");
    }
    ~Session()
    {
        provider->OnRemoveInScene();
        Update()->WaitAllDeleted();
        mgr.reset();
        services().engine->Frame();
    }

    ZKSmartDB::CZKDBUpdateMgr* Update() const { return static_cast<ZKSmartDB::CZKDBUpdateMgr*>(mgr->GetUpdateMgr()); }
    CZKIMPosition Scene(double lon, double lat) const { return provider->CvtTerPt(CZKIMPosition(lon, lat, 0)); }

    // One selection pass, then the frame that builds what it handed on.
    void Pass(const ZKSmartPyramid::SZKTLCamera& camera, double width = kViewWidth, double height = kViewHeight)
    {
        provider->OnCamera(camera, ZKSmartTool::SZKTLFrustum::FromCamera(camera), width, height);
        Update()->OnUpdate();
        services().engine->Frame();
    }

    std::size_t Shown() const
    {
        std::vector<ZKSmartUnigine::IZKUNSceneObject*> objects;
        services().engine->Get()->GetSceneManager()->GetSceneObjects(objects);
        return objects.size();
    }

    // Passes until nothing is queued and the shown tiles stayed the same for
    // twenty passes, at most a minute; when that quiet began.
    std::chrono::steady_clock::time_point Settle(const ZKSmartPyramid::SZKTLCamera& camera, double width = kViewWidth,
                                                 double height = kViewHeight)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        std::size_t last = 0;
        auto quietFrom = std::chrono::steady_clock::now();
        for (int quiet = 0; quiet < 20 && std::chrono::steady_clock::now() < end;) {
            const auto passStart = std::chrono::steady_clock::now();
            Pass(camera, width, height);
            const std::size_t shown = Shown();
            const bool same = Update()->GetOpCount() == 0 && shown == last;
            if (same && quiet == 0)
                quietFrom = passStart;
            quiet = same ? quiet + 1 : 0;
            last = shown;
            // Between passes the poll lets the downloads and builds run: spinning, it held one of two cores.
            std::this_thread::yield();
        }
        return quietFrom;
    }

    // The service requests of the tiles in the cache: terrain tiles and GetTile requests.
    std::vector<std::string> TileRequests() const
    {
        std::vector<std::string> requests;
        const fs::path root = folder.path() / CZKTLStrTool::CvtWStrToUtf8(cache.substr(1));
        const CZKDBModTileProvider::SetPtr set = provider->GetMapTileMatrixSet();
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const fs::path rel = entry.path().lexically_relative(root);
            const std::string kind = rel.begin()->string();
            if (kind == "ter" && rel.extension() == ".terrain") {
                requests.push_back("/gis/terrain/dem/" + rel.lexically_relative("ter").generic_string());
            } else if (kind == "map" && rel.extension() == ".png" && set) {
                // map/<level>/<row>/<column>.png
                auto part = rel.begin();
                const std::uint32_t level = std::stoul((++part)->string());
                const std::string row = (++part)->string();
                const std::string column = (++part)->stem().string();
                const auto matrix = set->levels.find(level);
                if (matrix == set->levels.end())
                    continue;
                requests.push_back(kMapQuery + "&Request=GetTile&TileMatrix=" +
                                   CZKTLStrTool::CvtWStrToUtf8(ZKSmartTool::EscapeQueryValue(matrix->second.identifier)) +
                                   "&TileRow=" + row + "&TileCol=" + column);
            }
        }
        return requests;
    }
};

// The fixed path: 3 km above the DEM, from its west edge to its east edge along the middle.
std::vector<ZKSmartPyramid::SZKTLCamera> FlightPath(const Session& session)
{
    constexpr int kWaypoints = 24;
    std::vector<ZKSmartPyramid::SZKTLCamera> path;
    for (int i = 0; i < kWaypoints; ++i) {
        const double lon = tiles::kWest + 0.05 + 0.9 * i / (kWaypoints - 1);
        const CZKIMPosition ground = session.Scene(lon, tiles::kCentreY);
        path.push_back(Looking(CZKIMPosition(ground.GetX(), ground.GetY(), 3000.0)));
    }
    return path;
}

// What the last flight fetched, for the plain GETs.
std::vector<std::string>& flownRequests()
{
    static std::vector<std::string> requests;
    return requests;
}

// Each waypoint holds the camera for four passes (frames), then the last one
// waits for the view to load; the time ends when it was last changed, not
// with the quiet passes that tell it settled. The flight's requests are kept.
std::chrono::steady_clock::duration FlyThePath()
{
    Session session;
    const std::vector<ZKSmartPyramid::SZKTLCamera> path = FlightPath(session);
    const auto start = std::chrono::steady_clock::now();
    for (const ZKSmartPyramid::SZKTLCamera& camera : path)
        for (int frame = 0; frame < 4; ++frame)
            session.Pass(camera);
    const auto loaded = session.Settle(path.back());
    flownRequests() = session.TileRequests();
    return loaded - start;
}

void TileProviderFlight(benchmark::State& state)
{
    std::size_t tiles = 0;
    for (auto _ : state) {
        state.SetIterationTime(std::chrono::duration<double>(FlyThePath()).count());
        tiles += flownRequests().size();
    }
    state.counters["tiles"] = double(flownRequests().size());
    state.counters["tiles/s"] = benchmark::Counter(double(tiles), benchmark::Counter::kIsRate);
}
BENCHMARK(TileProviderFlight)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void PlainGetsOfTheFlightsTiles(benchmark::State& state)
{
    // Run first (interleaved repetitions), it flies once untimed for its requests.
    if (flownRequests().empty())
        FlyThePath();
    const std::vector<std::string>& requests = flownRequests();
    ZKBench::PlainGetAll(services().server->Url(), requests, kInFlight, std::chrono::seconds(30));  // warm-up
    std::size_t tiles = 0;
    for (auto _ : state) {
        const ZKBench::SPlainGetResult result =
            ZKBench::PlainGetAll(services().server->Url(), requests, kInFlight, std::chrono::seconds(30));
        if (!result.error.empty()) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        tiles += result.fetched;
    }
    state.counters["tiles"] = double(requests.size());
    state.counters["tiles/s"] = benchmark::Counter(double(tiles), benchmark::Counter::kIsRate);
}
BENCHMARK(PlainGetsOfTheFlightsTiles)->UseRealTime()->Unit(benchmark::kMillisecond);

// Flat terrain under the camera 100 m over the middle of the layer, every
// tile it selects for a view of the given width (16:9) shown.
struct LoadedView
{
    Session session{true};
    ZKSmartPyramid::SZKTLCamera camera;
    double width = 0.0;
    double height = 0.0;
    std::size_t shown = 0;

    explicit LoadedView(double viewWidth) : width(viewWidth), height(viewWidth * 9 / 16)
    {
        const CZKIMPosition middle = session.Scene(tiles::kCentreX, tiles::kCentreY);
        camera = Looking(CZKIMPosition(middle.GetX(), middle.GetY(), 100.0));
        session.Settle(camera, width, height);
        shown = session.Shown();
    }
};

void TileProviderCameraPass(benchmark::State& state)
{
    LoadedView view(double(state.range(0)));
    const ZKSmartTool::SZKTLFrustum frustum = ZKSmartTool::SZKTLFrustum::FromCamera(view.camera);
    for (auto _ : state)
        view.session.provider->OnCamera(view.camera, frustum, view.width, view.height);
    state.counters["shown"] = double(view.shown);
}
BENCHMARK(TileProviderCameraPass)->Arg(1280)->Arg(2048)->Arg(2304)->Unit(benchmark::kMicrosecond);

}  // namespace
