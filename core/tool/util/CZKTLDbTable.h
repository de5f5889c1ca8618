#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/tool/util/IZKTLDbField.h"
#include "core/tool/util/Status.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ZKSmartDatabase {

// One connection to one sqlite database file and one of its tables.
//
// The table's fields, kept in name order, give the column order of every
// statement built here, the result columns NextRow reads and the order of
// bound parameters. Field and table names and the text of AddQueryField
// conditions are the program's own identifiers and SQL and go into statements
// unchanged; every value that comes from data goes in as a bound parameter
// (field values, AddQueryValue, the bound forms of OpenRows and Execute).
//
// Not thread-safe: one thread uses a table at a time. A connection waits up to
// a few seconds for locks held by other connections before it reports busy.
class CZKTLDbTable
{
public:
    using FieldMap = std::map<std::string, std::unique_ptr<IZKTLDbField>>;
    using RowCallback = std::function<void(const FieldMap&)>;

    CZKTLDbTable();
    ~CZKTLDbTable();
    CZKTLDbTable(const CZKTLDbTable&) = delete;
    CZKTLDbTable& operator=(const CZKTLDbTable&) = delete;

    // Opens the UTF-8 path read-write (creating the file when create is true),
    // closing the connection open before. False for an empty path.
    bool Connect(const std::string& dbPath, const std::string& tableName, bool create);
    bool Close();
    bool IsValid() const;
    // Makes another table of the open database the one the built statements name.
    void UseTable(const std::string& tableName);

    bool BeginTransaction();
    bool CommitTransaction();
    bool RollbackTransaction();

    // The last failure of OpenRows, NextRow, BeginInsert or PostInsert; never cleared.
    std::string GetErrMessage() const;
    // How the last call that runs SQL ended (Connect, the transaction calls,
    // OpenRows, NextRow, the insert calls, Execute, RunDelete, RunUpdate):
    // success, or a failure with its reason. NextRow after the last row is a
    // success, so a caller tells the end of the rows from a failed step.
    ZKSmartTool::Status LastStatus() const { return m_lastStatus; }

    bool ClearTableFields();
    // Replaces a field of the same name; false (and the field removed) for an unknown type.
    bool AddTableField(const std::string& name, IZKTLDbField::EFieldType type);

    bool ClearQueryFields();
    // Condition SQL following the field name, such as "LIKE '%subProjectIds%'".
    bool AddQueryField(const std::string& name, const std::string& condition);
    // The condition "name comparison ?" with the value bound; comparison is one of
    // =, ==, <>, !=, <, <=, >, >=, LIKE, GLOB; false for any other.
    bool AddQueryValue(const std::string& name, const std::string& comparison, const std::string& value);

    bool ClearExcludedFields();
    // Leaves the field out of RunUpdate.
    bool ExcludeField(const std::string& name);

    // Prepares the SELECT of the fields under the conditions.
    bool OpenRows();
    // Prepares the given SELECT; its result columns come in field-name order.
    bool OpenRows(const std::string& sql);
    // As above, binding the texts to the statement's parameters in order.
    bool OpenRows(const std::string& sql, const std::vector<std::string>& values);
    // Reads the next row into the fields; false after the last row or on failure.
    bool NextRow();
    bool CloseRows();
    // Calls the callback after each NextRow that finds a row.
    void WalkRows(const RowCallback& callback);

    // -1 when the field is missing or of another type.
    int GetIntField(const std::string& name) const;
    std::int64_t GetInt64Field(const std::string& name) const;
    // 4294967295.0 when the field is missing or of another type.
    double GetDoubleField(const std::string& name) const;
    std::string GetStringField(const std::string& name) const;
    bool GetStringField(const std::string& name, std::string& value) const;
    std::vector<unsigned char> GetBlobField(const std::string& name) const;
    bool GetBlobField(const std::string& name, std::vector<unsigned char>& value) const;

    // False when the field is missing or of another type.
    bool SetIntField(const std::string& name, int value);
    bool SetInt64Field(const std::string& name, std::int64_t value);
    bool SetDoubleField(const std::string& name, double value);
    bool SetStringField(const std::string& name, const std::string& value);
    bool SetBlobField(const std::string& name, const std::vector<unsigned char>& value);

    // A run of inserts: BeginInsert prepares the INSERT once, each PostInsert
    // writes one row from the field values, EndInsert ends the run.
    bool BeginInsert();
    // False, with nothing written, when a value cannot be bound or the row is refused.
    bool PostInsert();
    bool EndInsert();
    // Inserts one row of the given fields in a statement of its own.
    bool InsertRow(const FieldMap& row);

    // Runs the first statement of the text; true when it completes without a row.
    bool Execute(const std::string& sql);
    bool Execute(const std::string& sql, const std::vector<std::string>& values);
    // A run of one statement: BeginExecute prepares it once, each PostExecute
    // binds the texts in order and runs it, EndExecute ends the run.
    bool BeginExecute(const std::string& sql);
    // False when the texts cannot be bound or the statement does not complete without a row.
    bool PostExecute(const std::vector<std::string>& values);
    bool EndExecute();
    // Deletes the rows matching the conditions (every row without conditions).
    bool RunDelete();
    // Writes the field values, except the excluded fields, into the matching rows.
    bool RunUpdate();

private:
    struct SCondition
    {
        std::string sql;
        bool bound = false;
        std::string value;
    };

    bool prepareIntoSlot(const std::string& sql);
    bool prepareOwnStatement(const std::string& sql, sqlite3_stmt*& statement);
    // Steps a statement of its own once and finalises it; true when it completed without a row.
    bool stepOnceAndFinalize(sqlite3_stmt* statement);
    // Keeps the outcome of a call for LastStatus: success, or the failure of
    // the step named, with sqlite's message for the connection.
    bool succeed();
    bool fail(const char* step);
    void finalizeSlot();
    std::string buildWhereClause() const;
    bool bindConditions(sqlite3_stmt* statement, int& index) const;
    bool runTransactionCommand(const char* sql);
    IZKTLDbField* findField(const std::string& name, IZKTLDbField::EFieldType type) const;

    std::string m_dbPath;
    std::string m_tableName;
    FieldMap m_tableFields;
    // Where findField looks first: the field after the one it found last.
    mutable FieldMap::const_iterator m_nextField;
    std::vector<std::string> m_excludedFields;
    std::map<std::string, std::vector<SCondition>> m_queryFields;
    sqlite3* m_connection = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    std::string m_errMessage;
    ZKSmartTool::Status m_lastStatus;
};

}  // namespace ZKSmartDatabase
