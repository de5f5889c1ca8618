// Opening a project of 100,000 components from its store and showing it in
// the engine: the manager reads the component and object rows, builds the
// objects (one triangle per component) and waits until the scene holds them
// all; as the peer, the same rows of both tables read by plain sqlite with
// every column taken. Components per second.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/db/model/ModFactory.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/project/CZKDBUpdateMgr.h"
#include "core/db/store/datastore/CZKDBDataStore.h"
#include "testing/TempDir.h"
#include "testing/db/TestMod.h"
#include "testing/engine/context/HeadlessContext.h"

namespace {

using ZKSmartDB::CZKDBProjMgr;
using ZKSmartFormat::SZKFTGuid;

constexpr int kComps = 100000;
constexpr int kCompsPerObject = 100;
constexpr const wchar_t* kKind = L"BENCH_SHOWN";

SZKFTGuid projGuid()
{
    SZKFTGuid guid;
    guid.SetText(L"0a1b2c3d-0000-4000-8000-00000000bb02");
    return guid;
}

// Every object of the kind shows one triangle per component it holds.
void registerKind()
{
    ZKSmartDB::SZKDBModKind kind;
    kind.make = [](ZKSmartDB::ProjInternal*) {
        auto mod = std::make_unique<ZKSmartDB::testing::TestMod>(kKind);
        ZKSmartZkg::SZKLGZkgGeoTrangle triangles;
        for (int i = 0; i < kCompsPerObject; ++i) {
            const int first = int(triangles.positions.size());
            triangles.positions.emplace_back(i, 0, 0);
            triangles.positions.emplace_back(i + 1, 0, 0);
            triangles.positions.emplace_back(i, 1, 0);
            triangles.indices.insert(triangles.indices.end(), {first, first + 1, first + 2});
        }
        mod->show.FindOrAddItem(ZKSmartPyramid::SZKTLSurfaceIndex()).AddGeoTrangle(triangles);
        return mod;
    };
    ZKSmartDB::ModFactory::Register(kKind, kind);
}

// glibc merges the small chunks freed since its last large allocation at the
// next one; made here, the frees of the store's writer and of each close stay
// out of the time.
void mergeFreedChunks()
{
    void* large = std::malloc(4096);
    benchmark::DoNotOptimize(large);
    std::free(large);
}

// One engine and a project folder whose store holds the components and their objects.
struct Fixture
{
    TempDir data{"zkdb-open-bench"};
    TempDir root{"zkdb-open-root"};
    std::unique_ptr<HeadlessContext> engine;
    std::string compStore;
    std::string assStore;

    Fixture()
    {
        registerKind();
        data.write("Data/readme.txt", "engine data");
        engine = std::make_unique<HeadlessContext>(data.file("Data") + "/");
        writeStore();
        mergeFreedChunks();
    }

    void writeStore()
    {
        CZKDBProjMgr writer;
        writer.SetUpdateOnOpen(false);
        ZKSmartDB::IZKDBProj* proj = writer.CreateProj(projGuid(), L"open", L"CIM", {}, root.wide());
        ZKSmartDB::testing::TestMod* mod = nullptr;
        for (int i = 0; i < kComps; ++i) {
            if (i % kCompsPerObject == 0) {
                mod = new ZKSmartDB::testing::TestMod(kKind);
                writer.AddMod(proj, mod);
            }
            mod->AddComp(writer.CreateComp(proj));
        }
        if (!writer.SaveChange())
            throw std::runtime_error("the benchmark store could not be written");
        ZKSmartDB::CZKDBDataStore* store = static_cast<ZKSmartDB::CZKDBProj*>(proj)->GetDataStore();
        compStore = store->StorePath(ZKSmartDB::KIND_COMP);
        assStore = store->StorePath(ZKSmartDB::KIND_ASS);
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// The wall time of each phase is given beside the total: open (the store
// checked and the project row read), load (the component rows), show.
void OpenAndShowProject(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    double phases[3] = {};
    Fixture& f = fixture();
    for (auto _ : state) {
        auto mgr = std::make_unique<CZKDBProjMgr>();
        mgr->SetUpdateOnOpen(false);
        mgr->SetContext(f.engine->Get());
        const auto start = Clock::now();
        ZKSmartDB::IZKDBProj* proj = mgr->OpenProj(projGuid(), f.root.wide());
        if (!proj) {
            state.SkipWithError("the project did not open");
            break;
        }
        const auto opened = Clock::now();
        mgr->LoadProjComp(proj);
        const auto loaded = Clock::now();
        mgr->GetUpdateMgr()->ShowProjAndWait(proj);
        const auto shown = Clock::now();
        phases[0] += ms(opened - start);
        phases[1] += ms(loaded - opened);
        phases[2] += ms(shown - loaded);
        state.PauseTiming();
        mgr.reset();
        f.engine->Frame();
        mergeFreedChunks();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kComps);
    state.counters["open_ms"] = benchmark::Counter(phases[0], benchmark::Counter::kAvgIterations);
    state.counters["load_ms"] = benchmark::Counter(phases[1], benchmark::Counter::kAvgIterations);
    state.counters["show_ms"] = benchmark::Counter(phases[2], benchmark::Counter::kAvgIterations);
}
BENCHMARK(OpenAndShowProject)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every column of every row of a table, as text, into memory.
std::size_t readTable(const std::string& file, const char* table)
{
    sqlite3* db = nullptr;
    std::size_t bytes = 0;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        const std::string sql = std::string("SELECT * FROM ") + table;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr) == SQLITE_OK) {
            std::vector<std::string> row;
            while (sqlite3_step(select) == SQLITE_ROW) {
                row.clear();
                for (int c = 0; c < sqlite3_column_count(select); ++c) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, c));
                    row.emplace_back(text ? text : "");
                    bytes += row.back().size();
                }
            }
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return bytes;
}

void PlainSqliteRows(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        std::size_t bytes = readTable(f.compStore, "zkdb_comp") + readTable(f.assStore, "zkdb_ass");
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kComps);
}
BENCHMARK(PlainSqliteRows)->Unit(benchmark::kMillisecond);

}  // namespace
