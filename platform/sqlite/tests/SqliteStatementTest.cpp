/*
 * Runs SqliteStatement against an in-memory database, once through a full store and read and once
 * through its failures. Each test declares the connection before its statements, so that they are
 * finalized before it closes.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

#include "platform/sqlite/SqliteStatement.h"

namespace {

using ZKSqlite::SqliteStatement;
using ZKSqlite::StepResult;

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// Gives a fresh database with the table t. The CREATE statement is finalized when the function
// returns, while the connection lives on in the caller's hands.
std::unique_ptr<sqlite3, CloseDb> openMemoryDb()
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    std::unique_ptr<sqlite3, CloseDb> owned(db);
    SqliteStatement create(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, n INTEGER, r REAL, s TEXT NOT NULL, o TEXT)");
    EXPECT_EQ(create.Step(), StepResult::Done);
    return owned;
}

TEST(SqliteStatement, BoundValuesComeBackAsTheyWereStored)
{
    auto db = openMemoryDb();
    // A quote and a NUL byte stay data: values never enter the SQL.
    const std::string text("it's\0 here", 10);
    SqliteStatement insert(db.get(), "INSERT INTO t(id, n, r, s, o) VALUES(?, ?, ?, ?, ?)");
    ASSERT_TRUE(insert.Bind(1, std::int64_t{7}));
    // Needs more than 32 bits, so a narrowed bind or read would show.
    ASSERT_TRUE(insert.Bind(2, std::int64_t{1} << 40));
    ASSERT_TRUE(insert.Bind(3, 2.5));
    ASSERT_TRUE(insert.Bind(4, text));
    ASSERT_TRUE(insert.Bind(5, nullptr));
    ASSERT_EQ(insert.Step(), StepResult::Done);

    SqliteStatement select(db.get(), "SELECT n, r, s, o FROM t WHERE id = ?");
    ASSERT_TRUE(select.Bind(1, std::int64_t{7}));
    ASSERT_EQ(select.Step(), StepResult::Row);
    EXPECT_EQ(select.Int(0), std::int64_t{1} << 40);
    EXPECT_DOUBLE_EQ(select.Real(1), 2.5);
    // Ten bytes with a NUL in fifth place: text cut at the NUL would come back as four.
    EXPECT_EQ(select.Text(2), text);
    EXPECT_TRUE(select.IsNull(3));
    EXPECT_FALSE(select.IsNull(2));
    // The id is a primary key, so no second row can follow.
    EXPECT_EQ(select.Step(), StepResult::Done);
}

TEST(SqliteStatement, FailuresAnswerFalseWithSqlitesReason)
{
    auto db = openMemoryDb();
    SqliteStatement broken(db.get(), "SELECT FROM nowhere");
    EXPECT_FALSE(broken.IsPrepared());
    EXPECT_NE(broken.ErrorText().find("syntax error"), std::string::npos);
    // With no statement to work on, both calls must fail without reaching sqlite.
    EXPECT_FALSE(broken.Bind(1, std::int64_t{1}));
    EXPECT_EQ(broken.Step(), StepResult::Failed);

    SqliteStatement insert(db.get(), "INSERT INTO t(id, s) VALUES(?, ?)");
    ASSERT_TRUE(insert.IsPrepared());
    // The SQL has two parameters, so index 9 is out of range. The refused bind does no harm to the
    // ones that follow.
    EXPECT_FALSE(insert.Bind(9, std::int64_t{1}));
    ASSERT_TRUE(insert.Bind(1, std::int64_t{1}));
    // Binding null to a NOT NULL column succeeds; sqlite checks the constraint only when the
    // statement runs.
    ASSERT_TRUE(insert.Bind(2, nullptr));
    EXPECT_EQ(insert.Step(), StepResult::Failed);
    EXPECT_NE(insert.ErrorText().find("NOT NULL"), std::string::npos);
}

}  // namespace
