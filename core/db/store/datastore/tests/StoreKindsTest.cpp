// The store's kinds: their tables, the statements that make them, and the service's words.
#include <gtest/gtest.h>

#include "core/db/store/datastore/CZKDBStoreKinds.h"
#include "core/tool/util/CZKTLDbTable.h"
#include "testing/TempDir.h"

namespace ZKSmartDB::testing {
namespace {

TEST(StoreKindsTest, EachKindHasATableItsStatementMakesAndAServerWord)
{
    CZKDBStoreKinds kinds;
    kinds.InitCreateSql();
    kinds.InitTableNames();
    kinds.InitServerKinds();
    const struct {
        int kind;
        const char* table;
        const wchar_t* server;
    } cases[] = {
        {KIND_PROJ, "zkdb_proj", L"project"},
        {KIND_COMP, "zkdb_comp", L"component"},
        {KIND_BIMPROP, "zkdb_bimprop", L"component/bimProperties"},
        {KIND_ASS, "zkdb_ass", L"assembly"},
        {KIND_RES, "zkdb_res", L"resource"},
    };
    // One database file takes the five tables. It is connected under zkdb_proj, and the statements
    // below name the other tables themselves.
    TempDir dir;
    ZKSmartDatabase::CZKTLDbTable db;
    ASSERT_TRUE(db.Connect(dir.file("kinds.db3"), "zkdb_proj", true));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_TRUE(CZKDBStoreKinds::IsValidKind(c.kind));
        EXPECT_EQ(kinds.GetTableName(c.kind), c.table);
        EXPECT_EQ(kinds.GetServerKind(c.kind), c.server);
        // The test stops here if the statement fails, because the SELECT below could then tell
        // nothing more. When it opens, it shows that the statement looked up by a table's name
        // made a table of that very name.
        ASSERT_TRUE(db.Execute(kinds.GetCreateSql(c.table)));
        EXPECT_TRUE(db.OpenRows(std::string("SELECT * FROM ") + c.table));
        db.CloseRows();
    }
    // A number that is no kind gives empty text from both lookups.
    for (int kind : {-1, 5}) {
        EXPECT_FALSE(CZKDBStoreKinds::IsValidKind(kind));
        EXPECT_EQ(kinds.GetTableName(kind), "");
        EXPECT_EQ(kinds.GetServerKind(kind), L"");
    }
}

}  // namespace
}  // namespace ZKSmartDB::testing
