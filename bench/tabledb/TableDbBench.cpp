// Bulk insert of project-store rows through the table layer against the same
// inserts written directly with sqlite3 prepared statements, which bind the
// texts without a copy as the layer does. The database file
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

bool insertThroughTableLayer(const std::string& path)
{
    CZKTLDbTable table;
    table.Connect(path, "rows", false);
    table.AddTableField("Guid", IZKTLDbField::FIELD_STR);
    table.AddTableField("Info", IZKTLDbField::FIELD_STR);
    table.AddTableField("Ver", IZKTLDbField::FIELD_INT);
    table.BeginTransaction();
    table.BeginInsert();
    bool inserted = true;
    for (const auto& row : rows()) {
        table.SetStringField("Guid", row.guid);
        table.SetStringField("Info", row.info);
        table.SetIntField("Ver", row.ver);
        inserted &= table.PostInsert();
    }
    table.EndInsert();
    table.CloseRows();
    return table.CommitTransaction() && inserted;
}

bool insertDirectly(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "begin transaction;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO rows(Guid , Info , Ver) VALUES(?, ?, ?)", -1, &insert, nullptr);
    bool inserted = true;
    for (const auto& row : rows()) {
        // Bound without a copy, as the table layer binds its texts.
        sqlite3_bind_text(insert, 1, row.guid.c_str(), static_cast<int>(row.guid.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, row.info.c_str(), static_cast<int>(row.info.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 3, row.ver);
        inserted &= sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    inserted &= sqlite3_exec(db, "commit transaction;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return inserted;
}

// One untimed run first, so that neither side pays for first use (the rows,
// the library, the file system's caches).
void timeInserts(benchmark::State& state, bool (*insert)(const std::string&), const char* tag)
{
    ScratchDatabase scratch(tag);
    scratch.Renew();
    insert(scratch.path());
    for (auto _ : state) {
        state.PauseTiming();
        scratch.Renew();
        state.ResumeTiming();
        if (!insert(scratch.path()))
            state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
}

}  // namespace

BENCHMARK_CAPTURE(timeInserts, tableLayer, insertThroughTableLayer, "layer")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(timeInserts, sqlite, insertDirectly, "direct")->Unit(benchmark::kMillisecond)->Iterations(5);
