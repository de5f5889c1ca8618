// Bulk insert of project-store rows through the table layer against the same
// inserts written directly with sqlite3 prepared statements. The database file
// is made anew, outside the timing, before every iteration. Disk timing varies
// from run to run: compare medians of interleaved repetitions, e.g.
// --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true.

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/tool/util/CZKTLDbTable.h"

using ZKSmartDatabase::CZKTLDbTable;
using ZKSmartDatabase::IZKTLDbField;

namespace {

constexpr int rowCount = 100000;

struct SRow
{
    std::string guid;
    std::string info;
    int ver;
};

const std::vector<SRow>& rows()
{
    static const std::vector<SRow> all = [] {
        std::vector<SRow> made;
        made.reserve(rowCount);
        for (int i = 0; i < rowCount; ++i)
            made.push_back({"0f8fad5b-d9cb-469f-a165-" + std::to_string(100000000000 + i),
                            "{\"name\":\"component " + std::to_string(i) + "\"}", i % 7});
        return made;
    }();
    return all;
}

// A database file with the rows table, made anew by Renew and removed at the end.
class ScratchDatabase
{
public:
    explicit ScratchDatabase(const char* tag)
        : path_(std::filesystem::temp_directory_path() /
                (std::string("zk_tabledb_bench_") + tag + "_" + std::to_string(::getpid()) + ".db3"))
    {
    }
    ~ScratchDatabase() { std::filesystem::remove(path_); }

    void Renew()
    {
        std::filesystem::remove(path_);
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE rows(Guid TEXT, Info TEXT, Ver INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

void insertThroughTableLayer(benchmark::State& state)
{
    ScratchDatabase scratch("layer");
    for (auto _ : state) {
        state.PauseTiming();
        scratch.Renew();
        state.ResumeTiming();

        CZKTLDbTable table;
        table.Connect(scratch.path(), "rows", false);
        table.AddTableField("Guid", IZKTLDbField::FIELD_STR);
        table.AddTableField("Info", IZKTLDbField::FIELD_STR);
        table.AddTableField("Ver", IZKTLDbField::FIELD_INT);
        table.BeginTransaction();
        table.BeginInsert();
        for (const auto& row : rows()) {
            table.SetStringField("Guid", row.guid);
            table.SetStringField("Info", row.info);
            table.SetIntField("Ver", row.ver);
            if (!table.PostInsert())
                state.SkipWithError("insert failed");
        }
        table.EndInsert();
        table.CloseRows();
        table.CommitTransaction();
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

void insertDirectly(benchmark::State& state)
{
    ScratchDatabase scratch("direct");
    for (auto _ : state) {
        state.PauseTiming();
        scratch.Renew();
        state.ResumeTiming();

        sqlite3* db = nullptr;
        sqlite3_open_v2(scratch.path().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "begin transaction;", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO rows(Guid , Info , Ver) VALUES(?, ?, ?)", -1, &insert, nullptr);
        for (const auto& row : rows()) {
            sqlite3_bind_text(insert, 1, row.guid.c_str(), static_cast<int>(row.guid.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, row.info.c_str(), static_cast<int>(row.info.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, row.ver);
            if (sqlite3_step(insert) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "commit transaction;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

}  // namespace

BENCHMARK(insertThroughTableLayer)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(insertDirectly)->Unit(benchmark::kMillisecond)->Iterations(5);
