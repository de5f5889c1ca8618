/*
 * Runs the table class against a real SQLite file in a temporary directory, made anew for each
 * test. A table object connects, is told its fields by name and type, and then either sends field
 * values out through prepared inserts and updates or fills the fields from each row it reads.
 * Conditions are collected separately and apply to the statements the class builds. Results are
 * mostly checked through a second connection, which sees only what was committed.
 */
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/tool/util/CZKTLDbFieldDouble.h"
#include "core/tool/util/CZKTLDbFieldStr.h"
#include "core/tool/util/CZKTLDbTable.h"
#include "testing/TempDir.h"

using namespace std::chrono_literals;
using ZKSmartDatabase::CZKTLDbFieldStr;
using ZKSmartDatabase::CZKTLDbTable;
using ZKSmartDatabase::IZKTLDbField;

namespace {

class CZKTLDbTableTest : public ::testing::Test {
protected:
    // Creates the file and its table; the third argument of Connect allows the creation, and the
    // tests later connect with false. Guid is UNIQUE because the failure tests need an insert that
    // the database refuses. A fatal failure here makes gtest skip the test body.
    void SetUp() override
    {
        path_ = dir_.file("projdata.db3");
        CZKTLDbTable setup;
        ASSERT_TRUE(setup.Connect(path_, "t", true));
        ASSERT_TRUE(setup.Execute(
            "CREATE TABLE t(Guid TEXT UNIQUE, Info TEXT, Ver INTEGER, Size INTEGER, Scale REAL, Data BLOB)"));
    }

    // A table of the three row fields Guid, Info and Ver, added out of name order.
    void connectRowTable(CZKTLDbTable& table)
    {
        ASSERT_TRUE(table.Connect(path_, "t", false));
        ASSERT_TRUE(table.AddTableField("Ver", IZKTLDbField::FIELD_INT));
        ASSERT_TRUE(table.AddTableField("Guid", IZKTLDbField::FIELD_STR));
        ASSERT_TRUE(table.AddTableField("Info", IZKTLDbField::FIELD_STR));
    }

    // Needs a running BeginInsert. The chain stops at the first setter that fails, so PostInsert
    // is not reached with a value left over from the row before.
    bool insertRow(CZKTLDbTable& table, const std::string& guid, const std::string& info, int ver)
    {
        return table.SetStringField("Guid", guid) && table.SetStringField("Info", info) &&
               table.SetIntField("Ver", ver) && table.PostInsert();
    }

    void insertRows(const std::vector<std::string>& guids)
    {
        CZKTLDbTable table;
        connectRowTable(table);
        ASSERT_TRUE(table.BeginInsert());
        // Ver counts up from 1 in list order: {"a", "b", "c"} gives a=1, b=2, c=3. Tests that
        // filter on Ver rely on this.
        int ver = 1;
        for (const auto& guid : guids)
            ASSERT_TRUE(insertRow(table, guid, "info " + guid, ver++));
        EXPECT_TRUE(table.EndInsert());
    }

    // Guids of the rows that match the table's conditions.
    static std::vector<std::string> selectGuids(CZKTLDbTable& table)
    {
        // The result is empty both when no row matches and when the query cannot be opened. The
        // table's fields keep the values of the last row after CloseRows, so a caller can still
        // read its other columns.
        std::vector<std::string> guids;
        if (!table.OpenRows())
            return guids;
        while (table.NextRow())
            guids.push_back(table.GetStringField("Guid"));
        table.CloseRows();
        return guids;
    }

    // Uses a connection of its own without conditions, so rows of an open or rolled back
    // transaction do not appear.
    std::vector<std::string> allGuids()
    {
        CZKTLDbTable table;
        connectRowTable(table);
        return selectGuids(table);
    }

    TempDir dir_{"zk_dbtable"};
    std::string path_;
};

// Columns are matched to fields by position, with the fields sorted by name. Here they were added
// as Ver, Guid, Info but are filled as Guid, Info, Ver, so a hand-written SELECT must list its
// columns in that order.
TEST_F(CZKTLDbTableTest, ColumnsComeInFieldNameOrder)
{
    insertRows({"g1"});
    CZKTLDbTable table;
    connectRowTable(table);
    // Column 0 goes into Guid, whatever order the fields were added in.
    ASSERT_TRUE(table.OpenRows("SELECT 'first', 'second', 3"));
    ASSERT_TRUE(table.NextRow());
    EXPECT_EQ(table.GetStringField("Guid"), "first");
    EXPECT_EQ(table.GetStringField("Info"), "second");
    EXPECT_EQ(table.GetIntField("Ver"), 3);

    // The built SELECT has to use the same order as the reading, which the two fields checked
    // after it confirm.
    EXPECT_EQ(selectGuids(table), std::vector<std::string>{"g1"});
    EXPECT_EQ(table.GetStringField("Info"), "info g1");
    EXPECT_EQ(table.GetIntField("Ver"), 1);
}

TEST_F(CZKTLDbTableTest, EveryFieldTypeRoundTripsAndNullColumnsReadEmpty)
{
    // 2^40 + 7 is beyond 32 bits, and the bytes start with a 0, so a narrowed integer or a blob
    // handled as C text would not come back equal.
    const std::int64_t bigSize = (std::int64_t(1) << 40) + 7;
    const std::vector<unsigned char> bytes = {0, 255, 7};
    {
        CZKTLDbTable table;
        ASSERT_TRUE(table.Connect(path_, "t", false));
        table.AddTableField("Guid", IZKTLDbField::FIELD_STR);
        table.AddTableField("Size", IZKTLDbField::FIELD_INT64);
        table.AddTableField("Scale", IZKTLDbField::FIELD_DOUBLE);
        table.AddTableField("Data", IZKTLDbField::FIELD_BLOB);
        ASSERT_TRUE(table.BeginInsert());
        ASSERT_TRUE(table.SetStringField("Guid", "g"));
        ASSERT_TRUE(table.SetInt64Field("Size", bigSize));
        ASSERT_TRUE(table.SetDoubleField("Scale", 0.1234567));
        ASSERT_TRUE(table.SetBlobField("Data", bytes));
        ASSERT_TRUE(table.PostInsert());
        // Only Guid is given, so the other columns of this row are NULL. It sorts before 'g' and
        // is therefore read first below.
        ASSERT_TRUE(table.Execute("INSERT INTO t(Guid) VALUES('empty')"));
    }
    CZKTLDbTable table;
    ASSERT_TRUE(table.Connect(path_, "t", false));
    table.AddTableField("Guid", IZKTLDbField::FIELD_STR);
    table.AddTableField("Info", IZKTLDbField::FIELD_STR);
    table.AddTableField("Size", IZKTLDbField::FIELD_INT64);
    table.AddTableField("Scale", IZKTLDbField::FIELD_DOUBLE);
    table.AddTableField("Data", IZKTLDbField::FIELD_BLOB);
    table.AddTableField("Ver", IZKTLDbField::FIELD_INT);
    // The column list is in alphabetical order to line up with the sorted fields, not with the
    // order of the calls above.
    ASSERT_TRUE(table.OpenRows("SELECT Data, Guid, Info, Scale, Size, Ver FROM t ORDER BY Guid"));

    ASSERT_TRUE(table.NextRow());
    EXPECT_EQ(table.GetStringField("Guid"), "empty");
    EXPECT_EQ(table.GetStringField("Info"), "");
    // A NULL column reads as 0 or empty, not as the -1 that the integer getters give for a missing
    // or mistyped field.
    EXPECT_EQ(table.GetInt64Field("Size"), 0);
    EXPECT_EQ(table.GetDoubleField("Scale"), 0.0);
    EXPECT_TRUE(table.GetBlobField("Data").empty());
    EXPECT_EQ(table.GetIntField("Ver"), 0);

    ASSERT_TRUE(table.NextRow());
    EXPECT_EQ(table.GetInt64Field("Size"), bigSize);
    EXPECT_EQ(table.GetDoubleField("Scale"), 0.1234567);
    EXPECT_EQ(table.GetBlobField("Data"), bytes);
    EXPECT_FALSE(table.NextRow());
}

// Getters and setters demand the exact field type and do no conversion: Ver is an int field, so
// even the 64-bit getter refuses it and returns -1. The getters with an output argument return
// false instead, which tells a failure from a stored value that happens to equal the default.
TEST_F(CZKTLDbTableTest, MissingOrMistypedFieldsGiveDefaults)
{
    CZKTLDbTable table;
    connectRowTable(table);
    EXPECT_EQ(table.GetDoubleField("Missing"), 4294967295.0);
    EXPECT_EQ(table.GetIntField("Guid"), -1);
    EXPECT_EQ(table.GetInt64Field("Ver"), -1);
    EXPECT_EQ(table.GetStringField("Ver"), "");
    std::string text;
    EXPECT_FALSE(table.GetStringField("Ver", text));
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(table.GetBlobField("Guid", bytes));
    EXPECT_FALSE(table.SetIntField("Guid", 1));
    EXPECT_FALSE(table.SetStringField("Missing", "x"));

    // The unknown type is refused, and the int field that had this name is gone as well, so the
    // set that follows fails.
    EXPECT_FALSE(table.AddTableField("Ver", static_cast<IZKTLDbField::EFieldType>(7)));
    EXPECT_FALSE(table.SetIntField("Ver", 1));
}

TEST_F(CZKTLDbTableTest, ConditionsAreJoinedWithAnd)
{
    insertRows({"a", "b", "c"});
    CZKTLDbTable table;
    connectRowTable(table);

    // A second condition on the same field is added and does not replace the first. No Guid is
    // both 'a' and 'b', so nothing matches.
    table.AddQueryField("Guid", "='a'");
    table.AddQueryField("Guid", "='b'");
    EXPECT_TRUE(selectGuids(table).empty());

    table.ClearQueryFields();
    // The first condition leaves b and c, the second leaves a and b, so only b meets both.
    table.AddQueryField("Guid", "<> 'a'");
    table.AddQueryField("Ver", "< 3");
    EXPECT_EQ(selectGuids(table), std::vector<std::string>{"b"});

    table.SetStringField("Info", "changed");
    // An excluded field is left out of the SET part, so only Info is written, yet the conditions
    // on Guid and Ver still choose the row.
    table.ExcludeField("Guid");
    table.ExcludeField("Ver");
    ASSERT_TRUE(table.RunUpdate());
    table.ClearQueryFields();
    table.AddQueryField("Info", "= 'changed'");
    EXPECT_EQ(selectGuids(table), std::vector<std::string>{"b"});

    table.ClearQueryFields();
    table.AddQueryField("Guid", "<> 'a'");
    table.AddQueryField("Ver", "< 3");
    ASSERT_TRUE(table.RunDelete());
    EXPECT_EQ(allGuids(), (std::vector<std::string>{"a", "c"}));

    // Without conditions RunDelete covers the whole table, so clearing them by mistake before a
    // delete costs every row.
    table.ClearQueryFields();
    ASSERT_TRUE(table.RunDelete());
    EXPECT_TRUE(allGuids().empty());
}

TEST_F(CZKTLDbTableTest, BoundValuesFindTextWithQuotesAndNeverRunIt)
{
    const std::string quoted = "it's a 'guid'";
    insertRows({quoted, "plain"});
    CZKTLDbTable table;
    connectRowTable(table);

    // AddQueryValue binds its value as a parameter, so quotes need no escaping; the text given to
    // AddQueryField is SQL and brings its own quotes.
    ASSERT_TRUE(table.AddQueryValue("Guid", "=", quoted));
    EXPECT_EQ(selectGuids(table), std::vector<std::string>{quoted});

    table.ClearQueryFields();
    // Pasted into the statement, this value would make the condition Guid = 'x' OR '1'='1', which
    // matches every row. Bound, it is just a text that no Guid equals, so the select finds nothing
    // and the delete leaves both rows.
    ASSERT_TRUE(table.AddQueryValue("Guid", "=", "x' OR '1'='1"));
    EXPECT_TRUE(selectGuids(table).empty());
    ASSERT_TRUE(table.RunDelete());
    EXPECT_EQ(allGuids().size(), 2u);

    // The operator becomes part of the SQL and cannot be bound, so a text that is more than an
    // operator is refused.
    EXPECT_FALSE(table.AddQueryValue("Guid", "= 'a' OR 1=1 OR Guid =", "x"));

    // The values fill the question marks of a hand-written statement in order.
    ASSERT_TRUE(table.OpenRows("SELECT Guid, Info, Ver FROM t WHERE Info = ?", {"info " + quoted}));
    ASSERT_TRUE(table.NextRow());
    EXPECT_EQ(table.GetStringField("Guid"), quoted);
    table.CloseRows();
    EXPECT_TRUE(table.Execute("DELETE FROM t WHERE Guid = ?", {quoted}));
    EXPECT_EQ(allGuids(), std::vector<std::string>{"plain"});
}

TEST_F(CZKTLDbTableTest, UpdateWritesValuesAsGivenUnderBoundConditions)
{
    insertRows({"g1", "g2"});
    CZKTLDbTable table;
    ASSERT_TRUE(table.Connect(path_, "t", false));
    // Guid is not added as a field, yet it can be used in the conditions below, because these name
    // columns of the database and not fields of the table object.
    table.AddTableField("Info", IZKTLDbField::FIELD_STR);
    table.AddTableField("Scale", IZKTLDbField::FIELD_DOUBLE);
    table.SetStringField("Info", "O'Brien");
    // The value has seven decimals; formatting it with six would store 0.123457 and fail the exact
    // comparison.
    table.SetDoubleField("Scale", 0.1234567);
    table.AddQueryValue("Guid", "=", "g2");
    ASSERT_TRUE(table.RunUpdate());

    table.ClearQueryFields();
    table.AddQueryValue("Guid", "=", "g2");
    ASSERT_TRUE(table.OpenRows());
    ASSERT_TRUE(table.NextRow());
    EXPECT_EQ(table.GetStringField("Info"), "O'Brien");
    EXPECT_EQ(table.GetDoubleField("Scale"), 0.1234567);
    table.CloseRows();

    table.ExcludeField("Info");
    table.ExcludeField("Scale");
    // With both fields excluded there is nothing left to set, and RunUpdate reports failure.
    EXPECT_FALSE(table.RunUpdate());
}

// Qt programs switch the C library to the user's locale, where the decimal mark
// may be a comma; numbers must still reach the database exactly.
TEST_F(CZKTLDbTableTest, DoublesSurviveAGermanNumericLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text that the returned
    // pointer refers to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        // Without an installed German locale, one is built in the temporary directory and LOCPATH
        // makes the C library look there.
        const auto locales = dir_.path() / "locales";
        std::filesystem::create_directories(locales);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (locales / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            ::setenv("LOCPATH", locales.c_str(), 1);
            std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        }
    }
    char decimal[16];
    // Checks the effect and not the return values above: 0.5 must really print as 0,5, or the test
    // would pass without testing anything and is skipped instead.
    std::snprintf(decimal, sizeof decimal, "%.1f", 0.5);
    if (std::string(decimal) != "0,5") {
        std::setlocale(LC_NUMERIC, saved.c_str());
        GTEST_SKIP() << "no German locale on this machine";
    }

    // These break when written with a fixed six decimals or too few digits: 1e-7 would become
    // 0.000000. They also cover a negative number with 17 digits and a large exponent.
    const double values[] = {0.1234567, 1e-7, -12345.678901234567, 6.02214076e23};
    {
        CZKTLDbTable table;
        ASSERT_TRUE(table.Connect(path_, "t", false));
        table.AddTableField("Guid", IZKTLDbField::FIELD_STR);
        table.AddTableField("Scale", IZKTLDbField::FIELD_DOUBLE);
        // The map owns its field objects and is separate from the table's own fields; InsertRow is
        // the first of three ways of writing a double tried here, before the prepared insert and
        // the update.
        CZKTLDbTable::FieldMap row;
        row.emplace("Guid", std::make_unique<CZKTLDbFieldStr>("row"));
        row.emplace("Scale", std::make_unique<ZKSmartDatabase::CZKTLDbFieldDouble>(values[0]));
        ASSERT_TRUE(table.InsertRow(row));
        ASSERT_TRUE(table.BeginInsert());
        // Starts at 1 because values[0] has gone in through InsertRow; the rows are then row, v1,
        // v2, v3.
        for (std::size_t i = 1; i < std::size(values); ++i) {
            table.SetStringField("Guid", "v" + std::to_string(i));
            table.SetDoubleField("Scale", values[i]);
            ASSERT_TRUE(table.PostInsert());
        }
        table.AddQueryValue("Guid", "=", "v1");
        // RunUpdate writes each field that is not excluded, and Guid still holds "v3" from the
        // last turn of the loop. Without this line the update would try to rename v1 to v3 and
        // meet the UNIQUE rule.
        table.SetStringField("Guid", "v1");
        table.SetDoubleField("Scale", values[1] * 3);
        ASSERT_TRUE(table.RunUpdate());
    }
    std::vector<double> stored;
    CZKTLDbTable table;
    ASSERT_TRUE(table.Connect(path_, "t", false));
    table.AddTableField("Scale", IZKTLDbField::FIELD_DOUBLE);
    // Rows come back in the order of their insertion, and the update does not move v1, so
    // stored[i] belongs to values[i].
    ASSERT_TRUE(table.OpenRows("SELECT Scale FROM t ORDER BY rowid"));
    table.WalkRows([&](const CZKTLDbTable::FieldMap& fields) {
        stored.push_back(*static_cast<double*>(fields.at("Scale")->GetValuePtr()));
    });
    // The locale belongs to the whole process, so it is put back before the assertion below can
    // leave the test.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_EQ(stored.size(), std::size(values));
    EXPECT_EQ(stored[0], values[0]);
    EXPECT_EQ(stored[1], values[1] * 3);
    EXPECT_EQ(stored[2], values[2]);
    EXPECT_EQ(stored[3], values[3]);
}

TEST_F(CZKTLDbTableTest, SecondConnectionWaitsForTheWriterInsteadOfFailing)
{
    CZKTLDbTable writer;
    connectRowTable(writer);
    // The insert inside this open transaction takes the database's write lock and keeps it until
    // the commit.
    ASSERT_TRUE(writer.BeginTransaction());
    ASSERT_TRUE(writer.BeginInsert());
    ASSERT_TRUE(insertRow(writer, "first", "", 1));

    std::promise<void> started;
    auto second = std::async(std::launch::async, [this, &started] {
        CZKTLDbTable other;
        connectRowTable(other);
        // Signalled after the connection is set up, so the 200 ms measured below cover the insert
        // and not the thread's start.
        started.set_value();
        return other.BeginInsert() && insertRow(other, "second", "", 2);
    });
    // The second insert meets the writer's lock and waits until the commit.
    started.get_future().wait();
    // A timeout is the wanted result: the insert has neither succeeded nor failed yet. The
    // connection's own patience with a locked database has to outlast this wait.
    EXPECT_EQ(second.wait_for(200ms), std::future_status::timeout);
    // The prepared insert is closed before the commit, which then releases the lock and lets the
    // second thread go on.
    writer.CloseRows();
    ASSERT_TRUE(writer.CommitTransaction());
    EXPECT_TRUE(second.get());
    EXPECT_EQ(allGuids(), (std::vector<std::string>{"first", "second"}));
}

// A refused row fails alone and does not end the transaction. The caller decides what happens to
// the rows around it, and here the rollback takes back both "new" and "newer".
TEST_F(CZKTLDbTableTest, FailedInsertLeavesTheTransactionToRollBack)
{
    insertRows({"taken"});
    CZKTLDbTable table;
    connectRowTable(table);
    ASSERT_TRUE(table.BeginTransaction());
    ASSERT_TRUE(table.BeginInsert());
    ASSERT_TRUE(insertRow(table, "new", "", 1));
    EXPECT_FALSE(insertRow(table, "taken", "", 2));
    EXPECT_NE(table.GetErrMessage().find("UNIQUE"), std::string::npos);
    // The statement was reset: the next row goes in.
    ASSERT_TRUE(insertRow(table, "newer", "", 3));
    ASSERT_TRUE(table.RollbackTransaction());
    // The rollback has ended the transaction, so there is nothing left to commit.
    EXPECT_FALSE(table.CommitTransaction());
    EXPECT_EQ(allGuids(), std::vector<std::string>{"taken"});
}

TEST_F(CZKTLDbTableTest, InsertWithAValueThatCannotBeBoundWritesNothing)
{
    CZKTLDbTable table;
    connectRowTable(table);
    // The parameters are fixed here, from the fields known at this moment.
    ASSERT_TRUE(table.BeginInsert());
    // A field added after BeginInsert has no parameter to be bound to.
    ASSERT_TRUE(table.AddTableField("Zeta", IZKTLDbField::FIELD_INT));
    // Zeta cannot be bound, and the whole row is refused rather than written without it.
    EXPECT_FALSE(insertRow(table, "g", "", 1));
    EXPECT_FALSE(table.GetErrMessage().empty());
    table.CloseRows();
    EXPECT_TRUE(allGuids().empty());
}

TEST_F(CZKTLDbTableTest, StepFailuresAreReportedWithCodeAndTexts)
{
    insertRows({"taken"});
    CZKTLDbTable table;
    connectRowTable(table);
    ASSERT_TRUE(table.OpenRows("SELECT Guid, Info, Ver FROM t"));
    ASSERT_TRUE(table.NextRow());
    // NextRow returns false at the end of the rows as well as on an error; the empty message and
    // the true LastStatus mark this as the end.
    EXPECT_FALSE(table.NextRow());
    EXPECT_EQ(table.GetErrMessage(), "");
    EXPECT_TRUE(table.LastStatus()) << "the end of the rows is no failure";

    // The same failure twice: each is told from the end of the rows, though
    // the kept message does not change.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // OpenRows only prepares the statement and so succeeds; the constraint is met when the
        // first NextRow runs it.
        ASSERT_TRUE(table.OpenRows("INSERT INTO t(Guid) VALUES('taken')"));
        EXPECT_FALSE(table.NextRow());
        // The message begins with the result code, then the general text, then the detail.
        // Searching backwards from position 0 gives 0 only if the message starts with this text.
        EXPECT_EQ(table.GetErrMessage().rfind("19  constraint failed  UNIQUE constraint failed: t.Guid", 0), 0u)
            << table.GetErrMessage();
        EXPECT_FALSE(table.LastStatus());
        EXPECT_NE(table.LastStatus().reason().find("UNIQUE constraint failed: t.Guid"), std::string::npos)
            << table.LastStatus().reason();
    }

    // A missing table is already noticed while the statement is prepared, so here OpenRows itself
    // fails.
    EXPECT_FALSE(table.OpenRows("SELECT Guid FROM nowhere"));
    EXPECT_NE(table.GetErrMessage().find("no such table: nowhere"), std::string::npos);
    EXPECT_NE(table.LastStatus().reason().find("no such table: nowhere"), std::string::npos);
    EXPECT_FALSE(table.Execute("UPDATE nowhere SET x = 1"));
    EXPECT_NE(table.LastStatus().reason().find("no such table: nowhere"), std::string::npos);
    EXPECT_TRUE(table.Execute("UPDATE t SET Info = 'x'"));
    // A success replaces the status of the failure before it.
    EXPECT_TRUE(table.LastStatus());
}

TEST_F(CZKTLDbTableTest, ExecuteRunsOnlyTheFirstStatementAndRefusesRows)
{
    CZKTLDbTable table;
    ASSERT_TRUE(table.Connect(path_, "t", false));
    // A statement that yields rows is refused, as Execute has no way to hand them over.
    EXPECT_FALSE(table.Execute("SELECT 1"));
    // The text after the first semicolon is dropped without an error, so several statements need
    // several calls.
    EXPECT_TRUE(table.Execute("INSERT INTO t(Guid) VALUES('one'); INSERT INTO t(Guid) VALUES('two')"));
    EXPECT_EQ(allGuids(), std::vector<std::string>{"one"});
}

// The statement is prepared once by BeginExecute and run by each PostExecute with its own values.
// A failed run is reported for that row alone and leaves the statement ready for the next one.
TEST_F(CZKTLDbTableTest, PreparedRunsBindEachRowAndReportTheRowThatFails)
{
    insertRows({"a", "b", "c"});
    CZKTLDbTable table;
    connectRowTable(table);
    ASSERT_TRUE(table.BeginExecute("UPDATE t SET Info = ? WHERE Guid = ?"));
    for (const char* guid : {"c", "a", "missing"}) {
        // Each row's texts live only through its own run.
        const std::vector<std::string> values{std::string("new ") + guid, guid};
        // The Guid "missing" matches no row, which still counts as success: changing nothing is
        // not an error.
        EXPECT_TRUE(table.PostExecute(values)) << guid;
    }
    // Three values for two question marks are refused before any row is changed.
    EXPECT_FALSE(table.PostExecute({"too", "many", "values"}));
    EXPECT_FALSE(table.LastStatus());
    EXPECT_TRUE(table.EndExecute());
    EXPECT_FALSE(table.PostExecute({"x", "a"})) << "no statement after the run ended";

    ASSERT_TRUE(table.BeginExecute("INSERT INTO t(Guid) VALUES(?)"));
    EXPECT_TRUE(table.PostExecute({"d"}));
    EXPECT_FALSE(table.PostExecute({"d"}));
    EXPECT_NE(table.LastStatus().reason().find("UNIQUE constraint failed: t.Guid"), std::string::npos);
    EXPECT_TRUE(table.PostExecute({"e"})) << "the statement was reset after the failure";
    EXPECT_TRUE(table.EndExecute());

    std::vector<std::string> infos;
    // The query below returns a single column, so Info has to be the only field left to receive
    // it.
    table.ClearTableFields();
    table.AddTableField("Info", IZKTLDbField::FIELD_STR);
    // COALESCE turns the NULL Info of the rows d and e into empty text; b keeps the value it was
    // inserted with.
    ASSERT_TRUE(table.OpenRows("SELECT COALESCE(Info, '') FROM t ORDER BY Guid"));
    while (table.NextRow())
        infos.push_back(table.GetStringField("Info"));
    EXPECT_EQ(infos, (std::vector<std::string>{"new a", "info b", "new c", "", ""}));
}

// The switch keeps the connection and the fields and only changes the table name that the built
// statements use. The row therefore lands in the other table, and t stays empty.
TEST_F(CZKTLDbTableTest, UseTableSwitchesTheTableOfTheBuiltStatements)
{
    CZKTLDbTable table;
    connectRowTable(table);
    ASSERT_TRUE(table.Execute("CREATE TABLE other(Guid TEXT, Info TEXT, Ver INTEGER)"));
    table.UseTable("other");
    ASSERT_TRUE(table.BeginInsert());
    ASSERT_TRUE(insertRow(table, "elsewhere", "", 1));
    EXPECT_EQ(selectGuids(table), std::vector<std::string>{"elsewhere"});
    EXPECT_TRUE(allGuids().empty());
}

TEST_F(CZKTLDbTableTest, ConnectFailuresLeaveNoConnection)
{
    CZKTLDbTable table;
    EXPECT_FALSE(table.Connect("", "t", true));
    // With creation not allowed, a missing file is an error and no empty database may be left
    // behind.
    EXPECT_FALSE(table.Connect((dir_.path() / "missing.db3").string(), "t", false));
    EXPECT_FALSE(table.IsValid());
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "missing.db3"));
    EXPECT_FALSE(table.OpenRows());
    EXPECT_FALSE(table.BeginTransaction());
    EXPECT_FALSE(table.Execute("SELECT 1"));

    ASSERT_TRUE(table.Connect(path_, "t", false));
    EXPECT_TRUE(table.IsValid());
    // A refused Connect on an object already connected leaves its present connection in place, so
    // IsValid stays true until Close.
    EXPECT_FALSE(table.Connect("", "t", true));
    EXPECT_TRUE(table.IsValid());
    EXPECT_TRUE(table.Close());
    EXPECT_FALSE(table.IsValid());
}

}  // namespace
