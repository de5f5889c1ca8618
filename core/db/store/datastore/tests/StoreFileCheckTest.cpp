/*
 * Checks which files are accepted as a replacement for a project's store file. Each case builds a
 * file in a temporary folder, from a proper store to text, cut or missing files, and passes its
 * path with the expected project GUID to the check. The verdict and the reason text are then
 * compared with what the case expects.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/db/store/datastore/CZKDBDataStore.h"
#include "core/db/store/datastore/StoreFileCheck.h"
#include "core/tool/util/CZKTLDbTable.h"
#include "testing/TempDir.h"

namespace ZKSmartDB::testing {
namespace {

constexpr const char* projGuid = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Returns void because the ASSERT macros need it. A failed statement ends only this function, and
// its caller carries on.
void runAll(const std::string& path, const std::vector<std::string>& statements)
{
    ZKSmartDatabase::CZKTLDbTable db;
    ASSERT_TRUE(db.Connect(path, "zkdb_proj", true));
    for (const auto& sql : statements)
        ASSERT_TRUE(db.Execute(sql)) << sql;
}

std::string goodStore(const TempDir& dir, const std::string& name, const std::string& guid, int comps)
{
    const std::string path = dir.file(name);
    std::vector<std::string> statements = {CZKDBDataStore::MakeRowTableSql("zkdb_proj"),
                                           CZKDBDataStore::MakeRowTableSql("zkdb_comp"),
                                           "INSERT INTO zkdb_proj VALUES('" + guid + "', '{}', 3, 0)"};
    // One transaction for all inserts saves a separate commit per row. It works because runAll
    // sends all statements over one connection.
    statements.push_back("BEGIN");
    for (int i = 0; i < comps; ++i)
        statements.push_back("INSERT INTO zkdb_comp VALUES('c" + std::to_string(i) + "', '" +
                             std::string(200, 'x') + "', 1, 0)");
    statements.push_back("COMMIT");
    runAll(path, statements);
    return path;
}

TEST(StoreFileCheckTest, RefusesWhatCannotReplaceAProjectStore)
{
    TempDir dir("zk_storecheck");
    struct Case
    {
        const char* name;
        // A function rather than a path, so a file is built only when its case runs.
        std::function<std::string()> make;
        bool usable;
    };
    const Case cases[] = {
        {"store of the project", [&] { return goodStore(dir, "good.db3", projGuid, 3); }, true},
        {"empty project table",
         [&] {
             // No project row means no foreign project either, and a missing component table is
             // accepted too.
             runAll(dir.file("empty.db3"), {CZKDBDataStore::MakeRowTableSql("zkdb_proj")});
             return dir.file("empty.db3");
         },
         true},
        {"not sqlite",
         [&] {
             dir.write("text.db3", "{\"code\":200}");
             return dir.file("text.db3");
         },
         false},
        {"empty file",
         [&] {
             // SQLite opens a file of zero bytes as a valid empty database, so opening it without
             // an error is not enough to accept it.
             dir.write("zero.db3", "");
             return dir.file("zero.db3");
         },
         false},
        {"cut short",
         [&] {
             // 400 rows of 200 characters make more than 80,000 bytes. The half that is kept still
             // begins with a proper header, but pages it refers to are gone.
             const std::string path = goodStore(dir, "long.db3", projGuid, 400);
             const std::string bytes = dir.read("long.db3");
             dir.write("cut.db3", bytes.substr(0, bytes.size() / 2));
             return dir.file("cut.db3");
         },
         false},
        {"another project", [&] { return goodStore(dir, "other.db3", "6ba7b810-9dad-11d1-80b4-00c04fd430c8", 1); },
         false},
        {"component table of other columns",
         [&] {
             runAll(dir.file("columns.db3"), {CZKDBDataStore::MakeRowTableSql("zkdb_proj"),
                                              "CREATE TABLE zkdb_comp(Name TEXT)"});
             return dir.file("columns.db3");
         },
         false},
        {"missing", [&] { return dir.file("absent.db3"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring reason;
        EXPECT_EQ(IsUsableStoreFile(c.make(), projGuid, reason), c.usable);
        // A reason is given exactly when the file is refused.
        EXPECT_EQ(reason.empty(), c.usable);
    }
    // Opening a missing database can create it, so the check must not leave a new file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("absent.db3")));
}

}  // namespace
}  // namespace ZKSmartDB::testing
