// Writing 100,000 created rows into a project store, and an incremental
// upload of 10,000 changed rows to the local cloud service, each beside its
// floor: the same rows inserted with the sqlite3 C API, and the same batches
// posted with the cloud client without a store. Rows per second are the
// "items_per_second" counters.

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

constexpr int writtenRows = 100000;
constexpr int uploadedRows = 10000;
constexpr const char* token = "tok-bench-0123456789";

ZKSmartFormat::SZKFTGuid newGuid()
{
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(CZKTLStrTool::GetNewWGuid());
    return guid;
}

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

void BM_StoreWriteCreatedRows(benchmark::State& state)
{
    const auto guid = newGuid();
    SZKDBChangeSet change;
    change.projRows[ZKSmartDB::ROW_CREATED] = {projectDoc(guid)};
    change.compRows[ZKSmartDB::ROW_CREATED] = componentDocs(guid, writtenRows, L"component");
    for (auto _ : state) {
        state.PauseTiming();
        auto root = std::make_unique<TempDir>("zk_store_bench");
        ZKSmartDB::testing::TestStoreOwner owner(nullptr, root->wide(), guid);
        CZKDBDataStore store;
        store.Init(&owner);
        state.ResumeTiming();
        if (!store.WriteChange(change))
            state.SkipWithError("write failed");
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * writtenRows);
}

void BM_SqliteInsertSameRows(benchmark::State& state)
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& doc : componentDocs(newGuid(), writtenRows, L"component"))
        rows.emplace_back(doc[L"id"].AsUtf8Str(), CZKTLStrTool::CvtWStrToUtf8(doc.Serialize()));
    for (auto _ : state) {
        state.PauseTiming();
        auto root = std::make_unique<TempDir>("zk_sqlite_bench");
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open(root->file("projdata.db3").c_str(), &db);
        sqlite3_exec(db, CZKDBDataStore::MakeRowTableSql("zkdb_comp").c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO zkdb_comp(Flag, Guid, Info, Ver) VALUES(1, ?, ?, 0)", -1, &insert,
                           nullptr);
        for (const auto& [guid, info] : rows) {
            sqlite3_bind_text(insert, 1, guid.c_str(), static_cast<int>(guid.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, info.c_str(), static_cast<int>(info.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * writtenRows);
}

// One service and one uploaded project for the upload benchmarks.
struct UploadFixture
{
    LocalCloud::testing::ServerProcess server{
        R"({"enterprises":[{"id":1}],"users":[{"name":"u","password":"p","enterprises":[1]}],
            "tokens":[{"token":"tok-bench-0123456789","user":"u","enterprise":1}]})"};
    ZKSmartDB::CZKDBNetAccess net;
    TempDir root{"zk_upload_bench"};
    ZKSmartFormat::SZKFTGuid guid = newGuid();
    ZKSmartDB::testing::TestStoreOwner owner{&net, root.wide(), guid};
    CZKDBDataStore store;
    int edits = 0;

    UploadFixture()
    {
        if (!server.Started())
            throw std::runtime_error("server did not start: " + server.Error());
        net.AccessUrl(CZKTLStrTool::CvtUtf8ToWStr(server.Url()));
        net.SetReqPrex(L"/v1.0/service");
        net.LoginByToken(CZKTLStrTool::CvtUtf8ToWStr(token));
        store.Init(&owner);
        SZKDBChangeSet change;
        change.projRows[ZKSmartDB::ROW_CREATED] = {projectDoc(guid)};
        change.compRows[ZKSmartDB::ROW_CREATED] = componentDocs(guid, uploadedRows, L"first");
        if (!store.WriteChange(change) || !store.UploadChange())
            throw std::runtime_error("first upload failed");
    }

    std::vector<Json> nextEdit() { return componentDocs(guid, uploadedRows, L"edit " + std::to_wstring(++edits)); }
};

UploadFixture& uploadFixture()
{
    static UploadFixture fixture;
    return fixture;
}

void BM_StoreUploadChangedRows(benchmark::State& state)
{
    auto& fixture = uploadFixture();
    for (auto _ : state) {
        state.PauseTiming();
        SZKDBChangeSet change;
        change.compRows[ZKSmartDB::ROW_CHANGED] = fixture.nextEdit();
        fixture.store.WriteChange(change);
        state.ResumeTiming();
        if (!fixture.store.UploadChange())
            state.SkipWithError("upload failed");
    }
    state.SetItemsProcessed(state.iterations() * uploadedRows);
}

void BM_PostSameBatches(benchmark::State& state)
{
    auto& fixture = uploadFixture();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Json> batches;
        const auto docs = fixture.nextEdit();
        for (std::size_t i = 0; i < docs.size(); ++i) {
            if (i % 500 == 0)
                batches.emplace_back();
            batches.back().AryPushBack() = docs[i];
        }
        state.ResumeTiming();
        for (const auto& batch : batches) {
            auto reply = std::make_shared<Json>();
            if (!fixture.net.BatchUpdateKind(batch, L"component", reply).get().empty())
                state.SkipWithError("post failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * uploadedRows);
}

BENCHMARK(BM_StoreWriteCreatedRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteInsertSameRows)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreUploadChangedRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PostSameBatches)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
