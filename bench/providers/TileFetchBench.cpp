// Tiles fetched per second from the local cloud service: the 3D Tiles
// provider streaming a fixed camera path over the generated city of 1,000
// buildings on a headless engine with the real update manager (a fresh
// project every run, so every tile on the path is fetched again), against
// plain GETs of the same files through the same client library with the same
// timeout, as many in flight as the update manager runs build jobs (4) and
// as the download scheduler runs fetches (8). A step of the path counts until
// its view was last changed, not the quiet frames that tell it settled.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/PlainGet.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/project/CZKDBUpdateMgr.h"
#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/tool/util/CZKTLJson.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "testing/TempDir.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/ServiceManager.h"
#include "testing/db/SettleUpdates.h"
#include "testing/db/TestValues.h"
#include "testing/engine/context/HeadlessContext.h"
#include "tools/sample_data/TiledCity.h"

namespace {

using namespace ZKSmartDB;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

constexpr const char* kCityUrl = "/gis/files/city";
// The journal names the route of the static files, not the file.
constexpr const char* kFilesRoute = "/gis/files/";
// The update manager's client timeout for tile fetches.
constexpr std::chrono::seconds kClientTimeout(1800);

struct SFlight
{
    std::size_t fetched = 0;
    std::vector<std::string> routes;
    // From the provider's making until each step's view was complete, summed over the steps.
    std::chrono::duration<double> loading{0};
};

struct Runtime
{
    TempDir data{"zkdb-fetch-bench"};
    TempDir projects{"zkdb-fetch-projects"};
    std::unique_ptr<HeadlessContext> engine;
    std::unique_ptr<LocalCloud::testing::ServerProcess> server;
    std::vector<CZKIMPosition> path;
    // The files the provider fetched on the path, for the plain GETs.
    std::vector<std::string> routes;
    int runs = 0;
    std::string error;

    Runtime()
    {
        data.write("Data/readme.txt", "engine data of the fetch benchmark");
        engine = std::make_unique<HeadlessContext>(data.file("Data") + "/");
        server = std::make_unique<LocalCloud::testing::ServerProcess>("{}");
        if (!engine->IsStarted() || !server->Started()) {
            error = "no engine or service: " + server->Error();
            return;
        }
        ZKSmartDB::testing::STiledCity city;
        city.earthCentred = false;
        if (!city.Write(std::filesystem::path(server->DataFolder()) / "gis" / "files" / "city", error))
            return;
        // Down over the south-west block, across every other block at 1 km, and up again.
        const std::vector<CZKIMBoundingBox> leaves = city.LeafBoxes();
        const CZKIMPosition start = leaves.front().MiddlePt();
        for (double height : {10000.0, 3000.0, 1000.0})
            path.emplace_back(start.GetX(), start.GetY(), height);
        for (std::size_t i = 0; i < leaves.size(); i += 2)
            path.emplace_back(leaves[i].MiddlePt().GetX(), leaves[i].MiddlePt().GetY(), 1000.0);
        path.emplace_back(start.GetX(), start.GetY(), 10000.0);
        // A first flight warms the service and the engine and names the files.
        SFlight first;
        if (!fly(first))
            return;
        routes = first.routes;
    }

    ~Runtime()
    {
        server.reset();
        engine.reset();
    }

    void lookDownFrom(const CZKIMPosition& eye)
    {
        ZKSmartUnigine::IZKUNEngineMgr* view = engine->Get()->GetEngineMgr();
        view->SetCameraProjection(60.0f, 1.0f, 50000.0f);
        view->SetCameraPosition(eye);
        view->SetCameraDirection(CZKIMVector(0, 0, -1), CZKIMVector(0, 1, 0));
    }

    std::int64_t journalMark() const
    {
        std::int64_t seq = 0;
        const web::json::value entries = server->Journal(0);
        for (std::size_t i = 0; i < entries.size(); ++i)
            seq = std::max<std::int64_t>(seq, entries.at(i).at("seq").as_number().to_int64());
        return seq;
    }

    // The static files answered with 200 since the mark, and the paths of
    // the copies the provider keeps in its folder.
    SFlight served(std::int64_t mark, const std::filesystem::path& copies) const
    {
        SFlight flight;
        const web::json::value entries = server->Journal(mark);
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries.at(i).at("route").as_string().rfind(kFilesRoute, 0) == 0 &&
                entries.at(i).at("status").as_integer() == 200)
                ++flight.fetched;
        std::error_code failed;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(copies, failed))
            if (entry.is_regular_file())
                flight.routes.push_back(std::string(kCityUrl) + "/" +
                                        std::filesystem::relative(entry.path(), copies).generic_string());
        std::sort(flight.routes.begin(), flight.routes.end());
        return flight;
    }

    // One flight along the path in a fresh project. False with the error set.
    bool fly(SFlight& flight)
    {
        auto mgr = std::make_unique<CZKDBProjMgr>();
        ZKSmartDB::testing::ConnectManager(*mgr, server->Url());
        mgr->SetContext(engine->Get());
        auto* proj = static_cast<CZKDBProj*>(mgr->CreateProj(ZKSmartDB::testing::TestGuid(9300 + runs++), L"fetch",
                                                             L"CIM", CZKIMPosition(0, 0, 0), projects.wide()));
        if (!proj) {
            error = "cannot make the project";
            return false;
        }
        auto* update = static_cast<CZKDBUpdateMgr*>(mgr->GetUpdateMgr());
        lookDownFrom(path.front());
        const std::int64_t mark = journalMark();
        auto stepStart = std::chrono::steady_clock::now();
        std::chrono::duration<double> loading{0};

        auto* provider = new CZKDBMod3DTileProvider(proj);
        ZKSmartTool::CZKTLJson properties;
        ZKSmartTool::CZKTLJson::Parse(LR"({"flatten3DTiles": true})", properties);
        provider->LoadForwardInfo(properties, properties);
        const std::wstring folder = L"/" + proj->GetFolderName() + L"/tileset/city/";
        const bool read = provider->Set3DTileUrl(folder, ZKSmartDB::testing::Wide(server->Url() + kCityUrl));
        mgr->AddMod(proj, provider);
        update->QueueRebuild(provider->GetAss());
        ZKSmartDB::testing::SSettleLeft left;
        bool settled = read;
        // What the previous step left shown: a step whose first frame changes nothing is quiet from its start.
        std::size_t last = 0;
        for (std::size_t step = 0; settled && step < path.size(); ++step) {
            lookDownFrom(path[step]);
            const auto unchanged = [&] {
                std::vector<ZKSmartUnigine::IZKUNSceneObject*> objects;
                engine->Get()->GetSceneManager()->GetSceneObjects(objects);
                const bool same = objects.size() == last;
                last = objects.size();
                return same;
            };
            settled = ZKSmartDB::testing::SettleUpdates(*update, [this] { engine->Frame(); }, unchanged,
                                                        std::chrono::minutes(1), left);
            loading += left.quietFrom - stepStart;
            stepStart = std::chrono::steady_clock::now();
        }

        flight = served(mark, projects.path() / proj->GetFolderName() / "tileset" / "city");
        flight.loading = loading;
        update->HideProj(proj);
        update->WaitAllDeleted();
        mgr.reset();
        engine->Frame();
        if (!read)
            error = "the provider cannot read the tileset";
        else if (!settled)
            error = "the flight did not settle: " + left.Text();
        else if (flight.fetched == 0)
            error = "the provider fetched nothing";
        return error.empty();
    }
};

Runtime& runtime()
{
    static Runtime instance;
    return instance;
}

void ProviderStreamsTheCameraPath(benchmark::State& state)
{
    Runtime& rt = runtime();
    if (!rt.error.empty()) {
        state.SkipWithError(rt.error.c_str());
        return;
    }
    std::size_t fetched = 0;
    for (auto _ : state) {
        SFlight flight;
        if (!rt.fly(flight)) {
            state.SkipWithError(rt.error.c_str());
            return;
        }
        state.SetIterationTime(flight.loading.count());
        fetched += flight.fetched;
    }
    state.counters["files"] = double(rt.routes.size());
    state.counters["tiles/s"] = benchmark::Counter(double(fetched), benchmark::Counter::kIsRate);
}
BENCHMARK(ProviderStreamsTheCameraPath)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void PlainGetsOfTheSameFiles(benchmark::State& state)
{
    Runtime& rt = runtime();
    if (!rt.error.empty()) {
        state.SkipWithError(rt.error.c_str());
        return;
    }
    const unsigned inFlight = unsigned(state.range(0));
    ZKBench::PlainGetAll(rt.server->Url(), rt.routes, inFlight, kClientTimeout);
    std::size_t fetched = 0;
    for (auto _ : state) {
        const ZKBench::SPlainGetResult result = ZKBench::PlainGetAll(rt.server->Url(), rt.routes, inFlight, kClientTimeout);
        if (!result.error.empty()) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        fetched += result.fetched;
    }
    state.counters["files"] = double(rt.routes.size());
    state.counters["tiles/s"] = benchmark::Counter(double(fetched), benchmark::Counter::kIsRate);
}
BENCHMARK(PlainGetsOfTheSameFiles)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
