/*
 * Checks that StatementCache reuses a compiled statement without letting one use leak into the
 * next. Most uses go through SqliteStatement, whose destructor gives the statement back, so the
 * inner scopes decide when that happens. CachedDb is declared first in each test and so outlives
 * the statements borrowed from it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/sqlite/SqliteStatement.h"
#include "platform/sqlite/StatementCache.h"

namespace {

using ZKSqlite::SqliteStatement;
using ZKSqlite::StatementCache;
using ZKSqlite::StepResult;

// An in-memory connection with a cache that goes before it closes.
struct CachedDb {
    // The connection is opened in the constructor body, after cache is built, which is why cache
    // gets it through SetConnection.
    sqlite3* db = nullptr;
    StatementCache cache;
    CachedDb()
    {
        EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        cache.SetConnection(db);
        // Unnamed statements made on the connection itself: they are finalized at the end of their
        // line and never enter the cache.
        SqliteStatement(db, "CREATE TABLE kv(k INTEGER PRIMARY KEY, v TEXT)").Step();
        SqliteStatement(db, "INSERT INTO kv VALUES(1, 'one'), (2, 'two')").Step();
    }
    ~CachedDb()
    {
        // sqlite3_close refuses with SQLITE_BUSY while a statement is left, so the cache is
        // emptied first and the check below would reveal a lost one.
        cache.Clear();
        EXPECT_EQ(sqlite3_close(db), SQLITE_OK);  // nothing left unfinalized
    }
};

// The cache finds statements by text, so the tests share this constant to be sure of the same key.
constexpr const char* selectValue = "SELECT v FROM kv WHERE k = ?";

TEST(StatementCache, AStatementIsCompiledOnceAndComesBackResetAndUnbound)
{
    CachedDb d;
    {
        SqliteStatement select(d.cache, selectValue);
        ASSERT_TRUE(select.Bind(1, std::int64_t{1}));
        ASSERT_EQ(select.Step(), StepResult::Row);  // left mid-result
    }
    sqlite3_stmt* kept = d.cache.Take(selectValue);
    d.cache.Give(kept);
    // The same pointer proves reuse; a newly compiled statement could not share it while this one
    // exists.
    EXPECT_EQ(d.cache.Take(selectValue), kept);
    d.cache.Give(kept);
    // The first use bound 1 and stopped on a row. Had that value survived, this step would answer
    // Row.
    SqliteStatement unbound(d.cache, selectValue);
    EXPECT_EQ(unbound.Step(), StepResult::Done);  // k = NULL matches nothing
}

TEST(StatementCache, ANestedUseOfTheSameSqlGetsItsOwnStatement)
{
    CachedDb d;
    // Stays borrowed to the end of the test, so the inner statement cannot be this one.
    SqliteStatement outer(d.cache, selectValue);
    ASSERT_TRUE(outer.Bind(1, std::int64_t{1}));
    ASSERT_EQ(outer.Step(), StepResult::Row);
    {
        SqliteStatement inner(d.cache, selectValue);
        ASSERT_TRUE(inner.Bind(1, std::int64_t{2}));
        ASSERT_EQ(inner.Step(), StepResult::Row);
        EXPECT_EQ(inner.Text(0), "two");
    }
    // Still the row of k = 1: stepping and returning the inner statement did not move the outer
    // one.
    EXPECT_EQ(outer.Text(0), "one");
}

TEST(StatementCache, AKeptStatementAnswersEachUseWithItsOwnValues)
{
    CachedDb d;
    // Six uses with alternating keys; from the second on, the statement comes from the cache and
    // must show neither the old key nor the old row.
    for (int round = 0; round < 3; ++round)
        for (std::int64_t k : {1, 2}) {
            SqliteStatement select(d.cache, selectValue);
            ASSERT_TRUE(select.Bind(1, k));
            ASSERT_EQ(select.Step(), StepResult::Row);
            EXPECT_EQ(select.Text(0), k == 1 ? "one" : "two");
        }
}

TEST(StatementCache, AKeptStatementFollowsASchemaChange)
{
    CachedDb d;
    { SqliteStatement(d.cache, "SELECT * FROM kv WHERE k = 1").Step(); }
    // Changes the table while the two-column SELECT lies in the cache.
    SqliteStatement(d.db, "ALTER TABLE kv ADD COLUMN w TEXT DEFAULT 'x'").Step();
    SqliteStatement select(d.cache, "SELECT * FROM kv WHERE k = 1");
    ASSERT_EQ(select.Step(), StepResult::Row);
    // Column 2 exists only after the ALTER, so reading it shows that the kept statement was
    // compiled again.
    EXPECT_EQ(select.Text(2), "x");
}

TEST(StatementCache, SqlThatDoesNotCompileIsAFailureWithItsReason)
{
    CachedDb d;
    SqliteStatement broken(d.cache, "SELECT FROM nowhere");
    // Take answers null here, and the wrapper treats that like its own failed compile.
    EXPECT_FALSE(broken.IsPrepared());
    EXPECT_NE(broken.ErrorText().find("syntax error"), std::string::npos);
    EXPECT_EQ(broken.Step(), StepResult::Failed);
}

}  // namespace
