// Writing created rows into a project store, and an incremental upload of
// changed rows to the local cloud service, each beside its floor: the same
// rows inserted with the sqlite3 C API into the same tables, with the same
// journal and sync settings, and the same batches posted with the cloud
// client without a store. Every case runs once untimed first. Rows per second
// are the "items_per_second" counters; compare medians of interleaved
// repetitions, e.g. --benchmark_repetitions=3
// --benchmark_enable_random_interleaving=true.

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "core/db/store/datastore/CZKDBDataStore.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "testing/TempDir.h"
#include "testing/db/TestStoreOwner.h"

namespace {

using ZKSmartDB::CZKDBDataStore;
using ZKSmartDB::SZKDBChangeSet;
using Json = ZKSmartTool::CZKTLJson;

// The server's start settings below contain the same text; change both together, or the login no
// longer matches a known token.
constexpr const char* token = "tok-bench-0123456789";

ZKSmartFormat::SZKFTGuid newGuid()
{
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(CZKTLStrTool::GetNewWGuid());
    return guid;
}

// Ids run from comp0 to comp(count - 1) on every call, so a second call for the same project gives
// the same rows under another name. The upload cases build their edits this way.
std::vector<Json> componentDocs(const ZKSmartFormat::SZKFTGuid& proj, int count, const std::wstring& name)
{
    std::vector<Json> docs;
    docs.reserve(count);
    for (int i = 0; i < count; ++i) {
        Json doc;
        doc[L"id"] = L"comp" + std::to_wstring(i);
        doc[L"projectId"] = proj.GetText();
        doc[L"name"] = name;
        doc[L"param"][L"height"] = i * 0.5;
        docs.push_back(doc);
    }
    return docs;
}

Json projectDoc(const ZKSmartFormat::SZKFTGuid& proj)
{
    Json doc;
    doc[L"id"] = proj.GetText();
    doc[L"type"] = L"CIM";
    return doc;
}

// A created project with its component rows, made once per size.
struct CreatedRows
{
    ZKSmartFormat::SZKFTGuid guid = newGuid();
    SZKDBChangeSet change;
    // The same rows as the store keeps them: GUID and compact text.
    std::vector<std::pair<std::string, std::string>> projText;
    std::vector<std::pair<std::string, std::string>> texts;

    explicit CreatedRows(int count)
    {
        change.projRows[ZKSmartDB::ROW_CREATED] = {projectDoc(guid)};
        change.compRows[ZKSmartDB::ROW_CREATED] = componentDocs(guid, count, L"component");
        // Serialised here, ahead of the timing: the direct insert binds finished text, while the
        // store is handed the JSON documents.
        projText.emplace_back(CZKTLStrTool::CvtWStrToUtf8(guid.GetText()),
                              CZKTLStrTool::CvtWStrToUtf8(projectDoc(guid).Serialize()));
        for (const auto& doc : change.compRows[ZKSmartDB::ROW_CREATED])
            texts.emplace_back(doc[L"id"].AsUtf8Str(), CZKTLStrTool::CvtWStrToUtf8(doc.Serialize()));
    }
};

// A new size first gets a null entry, which is then filled; later calls for that size return the
// same rows, so the store and the direct insert write identical data.
const CreatedRows& createdRows(int count)
{
    static std::map<int, std::unique_ptr<CreatedRows>> made;
    auto& rows = made[count];
    if (!rows)
        rows = std::make_unique<CreatedRows>(count);
    return *rows;
}

// Opening and closing the store are part of the measured time, as they are for the database in the
// direct insert. The owner is declared first and so outlives the store that was given its address.
bool writeThroughStore(const CreatedRows& rows, const TempDir& root)
{
    ZKSmartDB::testing::TestStoreOwner owner(nullptr, root.wide(), rows.guid);
    CZKDBDataStore store;
    store.Init(&owner);
    return store.WriteChange(rows.change);
}

// The project row and the component rows in one transaction, into the tables
// the store makes, in the file of the store's folder.
bool insertDirectly(const CreatedRows& rows, const TempDir& root)
{
    const auto folder = root.path() / ("proj_" + CZKTLStrTool::CvtWStrToUtf8(rows.guid.GetText()));
    std::filesystem::create_directories(folder);
    sqlite3* db = nullptr;
    // Results are gathered with &=, which doesn't short-circuit: after a failure the remaining
    // steps still run, the statements are finalized and the database is closed, and the function
    // returns false.
    bool done = sqlite3_open((folder / "projdata.db3").c_str(), &db) == SQLITE_OK;
    for (const char* table : {"zkdb_proj", "zkdb_comp"})
        done &= sqlite3_exec(db, CZKDBDataStore::MakeRowTableSql(table).c_str(), nullptr, nullptr, nullptr) ==
                SQLITE_OK;
    // Without an explicit transaction SQLite would commit every insert separately, and the commits
    // would dominate the time.
    done &= sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The order matters: index 0 takes the project row and index 1 the component rows in the loop
    // below.
    const char* const statements[] = {"INSERT INTO zkdb_proj(Flag, Guid, Info, Ver) VALUES(1, ?, ?, 0)",
                                      "INSERT INTO zkdb_comp(Flag, Guid, Info, Ver) VALUES(1, ?, ?, 0)"};
    for (int table = 0; table < 2; ++table) {
        sqlite3_stmt* insert = nullptr;
        done &= sqlite3_prepare_v2(db, statements[table], -1, &insert, nullptr) == SQLITE_OK;
        for (const auto& [guid, info] : table == 0 ? rows.projText : rows.texts) {
            // SQLITE_STATIC makes SQLite use the text in place without copying it. That holds
            // because the strings belong to rows, which outlives the statement.
            sqlite3_bind_text(insert, 1, guid.c_str(), static_cast<int>(guid.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, info.c_str(), static_cast<int>(info.size()), SQLITE_STATIC);
            done &= sqlite3_step(insert) == SQLITE_DONE;
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }
    done &= sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Comes after both statements are finalized, since sqlite3_close refuses to close a connection
    // with open statements.
    sqlite3_close(db);
    return done;
}

// Shared body of the store and sqlite cases; the writer is passed in, so both get the same rows,
// folders and timing.
void timeWrites(benchmark::State& state, bool (*write)(const CreatedRows&, const TempDir&))
{
    const int count = static_cast<int>(state.range(0));
    const CreatedRows& rows = createdRows(count);
    write(rows, TempDir("zk_store_bench"));
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder for each pass, because the rows have the same GUIDs every time and must go
        // into an empty store. It is held by pointer so that its destruction also falls into a
        // paused stretch.
        auto root = std::make_unique<TempDir>("zk_store_bench");
        state.ResumeTiming();
        if (!write(rows, *root))
            state.SkipWithError("write failed");
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    // Counts component rows only: with 1000 components a pass writes 1001 rows, and 1000 of them
    // are counted.
    state.SetItemsProcessed(state.iterations() * count);
}

// Started on first use and shared by the fixtures of all sizes until the program ends. If the
// start failed, each call throws with the server's error text.
LocalCloud::testing::ServerProcess& server()
{
    static LocalCloud::testing::ServerProcess running{
        R"({"enterprises":[{"id":1}],"users":[{"name":"u","password":"p","enterprises":[1]}],
            "tokens":[{"token":"tok-bench-0123456789","user":"u","enterprise":1}]})"};
    if (!running.Started())
        throw std::runtime_error("server did not start: " + running.Error());
    return running;
}

// One uploaded project of the given number of components on the shared service.
struct UploadFixture
{
    // The member order matters: owner is built from net, root and guid, and store is initialised
    // with owner. Destruction runs in reverse, so the store goes first and the connection last.
    ZKSmartDB::CZKDBNetAccess net;
    TempDir root{"zk_upload_bench"};
    ZKSmartFormat::SZKFTGuid guid = newGuid();
    ZKSmartDB::testing::TestStoreOwner owner{&net, root.wide(), guid};
    CZKDBDataStore store;
    int rows;
    // Raised by each edit, whether it goes through the store or is posted directly, so the names
    // "edit 1", "edit 2" and so on never repeat and each pass sends changed rows.
    int edits = 0;

    // Sets the address, path prefix and login before the first upload needs them. That upload
    // creates the project and its rows, so the timed passes change existing rows. A failure
    // throws, and no half-prepared fixture is kept.
    explicit UploadFixture(int count) : rows(count)
    {
        net.AccessUrl(CZKTLStrTool::CvtUtf8ToWStr(server().Url()));
        net.SetReqPrex(L"/v1.0/service");
        net.LoginByToken(CZKTLStrTool::CvtUtf8ToWStr(token));
        store.Init(&owner);
        SZKDBChangeSet change;
        change.projRows[ZKSmartDB::ROW_CREATED] = {projectDoc(guid)};
        change.compRows[ZKSmartDB::ROW_CREATED] = componentDocs(guid, rows, L"first");
        if (!store.WriteChange(change) || !store.UploadChange())
            throw std::runtime_error("first upload failed");
    }

    std::vector<Json> nextEdit() { return componentDocs(guid, rows, L"edit " + std::to_wstring(++edits)); }

    // An edit of every row written into the store, flagged for the next upload.
    bool writeEdit()
    {
        SZKDBChangeSet change;
        change.compRows[ZKSmartDB::ROW_CHANGED] = nextEdit();
        return store.WriteChange(change);
    }

    // The same edit as the batches the store posts: 500 rows each, with a version.
    std::vector<Json> editBatches()
    {
        // A batch is opened only when a row is there to go into it: 1200 rows give 500, 500 and
        // 200, 1000 rows give two full batches, and no rows give none.
        std::vector<Json> batches;
        const auto docs = nextEdit();
        for (std::size_t i = 0; i < docs.size(); ++i) {
            if (i % 500 == 0)
                batches.emplace_back();
            Json doc = docs[i];
            doc[L"version"] = 1;
            batches.back().AryPushBack() = doc;
        }
        return batches;
    }

    // Sends one batch at a time and waits for its answer before the next. An empty result text
    // counts as success; the first other result stops the sending.
    bool post(const std::vector<Json>& batches)
    {
        for (const auto& batch : batches) {
            auto reply = std::make_shared<Json>();
            if (!net.BatchUpdateKind(batch, L"component", reply).get().empty())
                return false;
        }
        return true;
    }
};

// Both upload benchmarks use the same fixture for a given size, so the first upload happens once.
// If building it throws, the entry stays null and the next call tries again.
UploadFixture& uploadFixture(int rows)
{
    static std::map<int, std::unique_ptr<UploadFixture>> made;
    auto& fixture = made[rows];
    if (!fixture)
        fixture = std::make_unique<UploadFixture>(rows);
    return *fixture;
}

void BM_StoreUploadChangedRows(benchmark::State& state)
{
    auto& fixture = uploadFixture(static_cast<int>(state.range(0)));
    if (!fixture.writeEdit() || !fixture.store.UploadChange())
        state.SkipWithError("upload failed");
    for (auto _ : state) {
        state.PauseTiming();
        // Writing the edit into the store is not timed, only its upload; the result is checked
        // after the clock runs again.
        const bool written = fixture.writeEdit();
        state.ResumeTiming();
        if (!written || !fixture.store.UploadChange())
            state.SkipWithError("upload failed");
    }
    state.SetItemsProcessed(state.iterations() * fixture.rows);
}

void BM_PostSameBatches(benchmark::State& state)
{
    auto& fixture = uploadFixture(static_cast<int>(state.range(0)));
    if (!fixture.post(fixture.editBatches()))
        state.SkipWithError("post failed");
    for (auto _ : state) {
        state.PauseTiming();
        // Edits are built outside the timing, so the loop measures only the requests and their
        // answers.
        const auto batches = fixture.editBatches();
        state.ResumeTiming();
        if (!fixture.post(batches))
            state.SkipWithError("post failed");
    }
    state.SetItemsProcessed(state.iterations() * fixture.rows);
}

BENCHMARK_CAPTURE(timeWrites, store, writeThroughStore)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(timeWrites, sqlite, insertDirectly)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
// Wall-clock time is used here because waiting for the service takes hardly any CPU time on this
// thread and would otherwise go missing from the rate.
BENCHMARK(BM_StoreUploadChangedRows)
    ->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PostSameBatches)
    ->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
