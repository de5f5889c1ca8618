/*
 * Builds and runs SQL on one sqlite connection from a name-ordered map of typed fields. Row
 * reading, BeginInsert runs and BeginExecute runs share the single statement slot m_statement, so
 * preparing one finalises whatever was there; Execute, InsertRow, RunDelete and RunUpdate prepare
 * statements of their own and leave the slot alone. NextRow moves a row's columns into the fields,
 * the getters and setters reach them through findField, and PostInsert or RunUpdate binds them
 * back. Connect and the field definitions come before the statements built from them. Conditions
 * and exclusions stay in force until cleared.
 */
#include "core/tool/util/CZKTLDbTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <iterator>

#include "core/tool/util/CZKTLDbFieldBlob.h"
#include "core/tool/util/CZKTLDbFieldDouble.h"
#include "core/tool/util/CZKTLDbFieldInt.h"
#include "core/tool/util/CZKTLDbFieldInt64.h"
#include "core/tool/util/CZKTLDbFieldStr.h"

namespace ZKSmartDatabase {

namespace {

using Bytes = std::vector<unsigned char>;

// How long a statement waits for a lock held by another connection.
constexpr int busyTimeoutMilliseconds = 5000;

constexpr double missingDoubleField = 4294967295.0;

// AddQueryValue puts the comparison into the SQL text itself, where no parameter can stand, so
// only these exact spellings pass: "LIKE" is accepted, "like" is refused.
constexpr std::array<const char*, 10> allowedComparisons = {"=", "==", "<>", "!=", "<", "<=", ">", ">=", "LIKE", "GLOB"};

// The cast is unchecked: Value must be the type that the field's GetType stands for, and the field
// must still hold its value, since a destroyed text field returns a null pointer here.
template <typename Value>
Value& valueOf(const IZKTLDbField& field)
{
    return *static_cast<Value*>(field.GetValuePtr());
}

std::unique_ptr<IZKTLDbField> makeField(IZKTLDbField::EFieldType type)
{
    switch (type) {
    case IZKTLDbField::FIELD_INT:
        return std::make_unique<CZKTLDbFieldInt>(0);
    case IZKTLDbField::FIELD_DOUBLE:
        return std::make_unique<CZKTLDbFieldDouble>(0.0);
    case IZKTLDbField::FIELD_STR:
        return std::make_unique<CZKTLDbFieldStr>(std::string());
    case IZKTLDbField::FIELD_BLOB:
        return std::make_unique<CZKTLDbFieldBlob>(Bytes());
    case IZKTLDbField::FIELD_INT64:
        return std::make_unique<CZKTLDbFieldInt64>(0);
    }
    // Reached for a type outside the enumerators above; AddTableField turns the null into false.
    return nullptr;
}

// Text and bytes are bound without a copy: every caller steps the statement
// before the field can change, and binds again before the next step. An empty
// text or blob is bound as an empty value, not as NULL.
bool bindField(sqlite3_stmt* statement, int index, const IZKTLDbField& field)
{
    switch (field.GetType()) {
    case IZKTLDbField::FIELD_INT:
        return sqlite3_bind_int(statement, index, valueOf<int>(field)) == SQLITE_OK;
    case IZKTLDbField::FIELD_INT64:
        return sqlite3_bind_int64(statement, index, valueOf<std::int64_t>(field)) == SQLITE_OK;
    case IZKTLDbField::FIELD_DOUBLE:
        return sqlite3_bind_double(statement, index, valueOf<double>(field)) == SQLITE_OK;
    case IZKTLDbField::FIELD_STR: {
        const auto& text = valueOf<std::string>(field);
        return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) ==
               SQLITE_OK;
    }
    case IZKTLDbField::FIELD_BLOB: {
        const auto& bytes = valueOf<Bytes>(field);
        // An empty vector may return a null data pointer, and sqlite binds NULL for a null blob
        // pointer. The address of this static byte with length 0 gives an empty blob instead, and
        // stays valid for SQLITE_STATIC.
        static const unsigned char noBytes = 0;
        const void* data = bytes.empty() ? &noBytes : bytes.data();
        return sqlite3_bind_blob64(statement, index, data, bytes.size(), SQLITE_STATIC) == SQLITE_OK;
    }
    }
    return false;
}

template <typename Value>
bool storeValue(IZKTLDbField* field, const Value& value)
{
    if (!field)
        return false;
    valueOf<Value>(*field) = value;
    return true;
}

// Texts that outlive the statement's next step may be bound static.
bool bindTexts(sqlite3_stmt* statement, const std::vector<std::string>& values,
               sqlite3_destructor_type keep = SQLITE_TRANSIENT)
{
    int index = 1;
    for (const auto& value : values) {
        if (sqlite3_bind_text64(statement, index++, value.data(), value.size(), keep, SQLITE_UTF8) != SQLITE_OK)
            return false;
    }
    return true;
}

// Converts by the field's type, not the column's: sqlite turns the stored value into the type
// asked for, and a NULL column reads as 0, 0.0 or empty.
bool readColumn(sqlite3_stmt* statement, int column, const IZKTLDbField& field)
{
    switch (field.GetType()) {
    case IZKTLDbField::FIELD_INT:
        valueOf<int>(field) = sqlite3_column_int(statement, column);
        return true;
    case IZKTLDbField::FIELD_INT64:
        valueOf<std::int64_t>(field) = sqlite3_column_int64(statement, column);
        return true;
    case IZKTLDbField::FIELD_DOUBLE:
        valueOf<double>(field) = sqlite3_column_double(statement, column);
        return true;
    case IZKTLDbField::FIELD_STR: {
        // The text is fetched before its length because sqlite3_column_text may convert the value,
        // and sqlite3_column_bytes then counts the converted UTF-8 form. Using that count keeps
        // zero bytes inside the text.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        auto& value = valueOf<std::string>(field);
        if (text)
            value.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        else
            value.clear();
        return true;
    }
    case IZKTLDbField::FIELD_BLOB: {
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
        auto& value = valueOf<Bytes>(field);
        // sqlite returns a null pointer for a zero-length blob as well as for NULL, so both leave
        // the field empty.
        if (bytes)
            value.assign(bytes, bytes + sqlite3_column_bytes(statement, column));
        else
            value.clear();
        return true;
    }
    }
    return false;
}

std::string joinNames(const CZKTLDbTable::FieldMap& fields, const char* separator, const char* suffix = "")
{
    std::string text;
    for (const auto& entry : fields) {
        if (!text.empty())
            text += separator;
        text += entry.first;
        text += suffix;
    }
    return text;
}

// Fields id and name in table T give "INSERT INTO T(id , name) VALUES(?, ?)". The placeholders
// follow the map's order, so callers bind by walking the same map from index 1.
std::string insertStatement(const std::string& tableName, const CZKTLDbTable::FieldMap& fields)
{
    std::string placeholders;
    for (std::size_t i = 0; i < fields.size(); ++i)
        placeholders += i == 0 ? "?" : ", ?";
    return "INSERT INTO " + tableName + "(" + joinNames(fields, " , ") + ") VALUES(" + placeholders + ")";
}

bool isAllowedComparison(const std::string& comparison)
{
    for (const char* allowed : allowedComparisons) {
        if (comparison == allowed)
            return true;
    }
    return false;
}

}  // namespace

CZKTLDbTable::CZKTLDbTable() : m_nextField(m_tableFields.end()) {}

CZKTLDbTable::~CZKTLDbTable() { Close(); }

bool CZKTLDbTable::succeed()
{
    m_lastStatus = ZKSmartTool::Status();
    return true;
}

// Must run before another sqlite call on the connection can replace its error message, hence
// before the finalize or reset that follows a failed step.
bool CZKTLDbTable::fail(const char* step)
{
    m_lastStatus = ZKSmartTool::Status::Failure(std::string(step) + ": " +
                                                (m_connection ? sqlite3_errmsg(m_connection) : "no open database"));
    return false;
}

bool CZKTLDbTable::Connect(const std::string& dbPath, const std::string& tableName, bool create)
{
    // Tested before Close so that a call with an empty path leaves the current connection open;
    // sqlite itself would take an empty path as a temporary database.
    if (dbPath.empty()) {
        m_lastStatus = ZKSmartTool::Status::Failure("no database path");
        return false;
    }
    Close();
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* connection = nullptr;
    // sqlite usually hands out a connection even when opening fails. It carries the error message
    // and still has to be closed; sqlite3_close_v2 accepts null for the out-of-memory case.
    if (sqlite3_open_v2(dbPath.c_str(), &connection, flags, nullptr) != SQLITE_OK) {
        m_lastStatus = ZKSmartTool::Status::Failure("cannot open " + dbPath + ": " +
                                                    (connection ? sqlite3_errmsg(connection) : "out of memory"));
        sqlite3_close_v2(connection);
        return false;
    }
    sqlite3_busy_timeout(connection, busyTimeoutMilliseconds);
    m_connection = connection;
    m_dbPath = dbPath;
    m_tableName = tableName;
    return succeed();
}

// A statement still in the slot belongs to the connection and goes with it.
bool CZKTLDbTable::Close()
{
    if (!m_connection)
        return true;
    finalizeSlot();
    if (sqlite3_close_v2(m_connection) == SQLITE_OK) {
        m_connection = nullptr;
        m_dbPath.clear();
    }
    return true;
}

bool CZKTLDbTable::IsValid() const { return m_connection != nullptr; }

void CZKTLDbTable::UseTable(const std::string& tableName) { m_tableName = tableName; }

bool CZKTLDbTable::BeginTransaction() { return runTransactionCommand("begin transaction;"); }

bool CZKTLDbTable::CommitTransaction() { return runTransactionCommand("commit transaction;"); }

bool CZKTLDbTable::RollbackTransaction() { return runTransactionCommand("rollback transaction;"); }

bool CZKTLDbTable::runTransactionCommand(const char* sql)
{
    if (!m_connection)
        return fail(sql);
    char* error = nullptr;
    sqlite3_exec(m_connection, sql, nullptr, nullptr, &error);
    // sqlite allocates the message for a failed command, so it doubles as the result; the pointer
    // is tested before sqlite3_free releases it.
    const bool succeeded = error == nullptr;
    sqlite3_free(error);
    return succeeded ? succeed() : fail(sql);
}

std::string CZKTLDbTable::GetErrMessage() const { return m_errMessage; }

bool CZKTLDbTable::ClearTableFields()
{
    m_tableFields.clear();
    m_nextField = m_tableFields.end();
    return true;
}

bool CZKTLDbTable::AddTableField(const std::string& name, IZKTLDbField::EFieldType type)
{
    // The hint may point at the field about to be erased, so it is dropped first. The erase is
    // needed because emplace would keep an existing entry of that name.
    m_nextField = m_tableFields.end();
    m_tableFields.erase(name);
    auto field = makeField(type);
    if (!field)
        return false;
    m_tableFields.emplace(name, std::move(field));
    return true;
}

bool CZKTLDbTable::ClearQueryFields()
{
    m_queryFields.clear();
    return true;
}

bool CZKTLDbTable::AddQueryField(const std::string& name, const std::string& condition)
{
    m_queryFields[name].push_back(SCondition{condition, false, std::string()});
    return true;
}

bool CZKTLDbTable::AddQueryValue(const std::string& name, const std::string& comparison, const std::string& value)
{
    if (!isAllowedComparison(comparison))
        return false;
    m_queryFields[name].push_back(SCondition{comparison + " ?", true, value});
    return true;
}

bool CZKTLDbTable::ClearExcludedFields()
{
    m_excludedFields.clear();
    return true;
}

bool CZKTLDbTable::ExcludeField(const std::string& name)
{
    m_excludedFields.push_back(name);
    return true;
}

// Conditions are joined with AND, ordered by field name and, within one name, by the order they
// were added. A bound age > 5 and a plain name LIKE 'a%' give " WHERE age > ? AND name LIKE 'a%'";
// no conditions give an empty string.
std::string CZKTLDbTable::buildWhereClause() const
{
    std::string clause;
    for (const auto& [name, conditions] : m_queryFields) {
        for (const auto& condition : conditions) {
            clause += clause.empty() ? " WHERE " : " AND ";
            clause += name + " " + condition.sql;
        }
    }
    return clause;
}

// Must walk m_queryFields exactly as buildWhereClause does, or values land on the wrong
// placeholders. The index continues from the caller's parameters: after two SET values in
// RunUpdate the first condition takes 3. sqlite copies the texts, because NextRow may step the
// statement after the conditions have changed.
bool CZKTLDbTable::bindConditions(sqlite3_stmt* statement, int& index) const
{
    for (const auto& entry : m_queryFields) {
        for (const auto& condition : entry.second) {
            if (!condition.bound)
                continue;
            const auto& value = condition.value;
            if (sqlite3_bind_text64(statement, index++, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
                SQLITE_OK)
                return false;
        }
    }
    return true;
}

void CZKTLDbTable::finalizeSlot()
{
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
}

// Ends whatever run used the slot before. A WalkRows callback must therefore not call OpenRows,
// BeginInsert or BeginExecute on the same object if its walk is to go on, while Execute and
// InsertRow do not disturb it.
bool CZKTLDbTable::prepareIntoSlot(const std::string& sql)
{
    finalizeSlot();
    if (!m_connection)
        return fail("prepare");
    if (sqlite3_prepare_v2(m_connection, sql.c_str(), -1, &m_statement, nullptr) != SQLITE_OK) {
        m_errMessage = sqlite3_errmsg(m_connection);
        fail("prepare");
        finalizeSlot();
        return false;
    }
    return succeed();
}

bool CZKTLDbTable::prepareOwnStatement(const std::string& sql, sqlite3_stmt*& statement)
{
    statement = nullptr;
    if (!m_connection)
        return fail("prepare");
    // Empty or comment-only SQL prepares with SQLITE_OK but yields no statement, so the pointer is
    // tested as well.
    if (sqlite3_prepare_v2(m_connection, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && statement)
        return succeed();
    fail("prepare");
    sqlite3_finalize(statement);
    statement = nullptr;
    return false;
}

bool CZKTLDbTable::stepOnceAndFinalize(sqlite3_stmt* statement)
{
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    if (!done)
        fail("step");
    sqlite3_finalize(statement);
    return done && succeed();
}

bool CZKTLDbTable::OpenRows()
{
    const std::string sql = "SELECT " + joinNames(m_tableFields, " , ") + " FROM " + m_tableName + buildWhereClause();
    if (!prepareIntoSlot(sql))
        return false;
    int index = 1;
    if (!bindConditions(m_statement, index)) {
        m_errMessage = sqlite3_errmsg(m_connection);
        fail("bind");
        finalizeSlot();
        return false;
    }
    return true;
}

bool CZKTLDbTable::OpenRows(const std::string& sql) { return OpenRows(sql, {}); }

bool CZKTLDbTable::OpenRows(const std::string& sql, const std::vector<std::string>& values)
{
    if (!prepareIntoSlot(sql))
        return false;
    if (!bindTexts(m_statement, values)) {
        m_errMessage = sqlite3_errmsg(m_connection);
        fail("bind");
        finalizeSlot();
        return false;
    }
    return true;
}

bool CZKTLDbTable::NextRow()
{
    if (!m_statement) {
        m_lastStatus = ZKSmartTool::Status::Failure("no open rows");
        return false;
    }
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_DONE) {
        succeed();
        return false;
    }
    if (code != SQLITE_ROW) {
        m_errMessage = std::to_string(code) + "  " + sqlite3_errstr(code) + "  " +
                       (m_connection ? sqlite3_errmsg(m_connection) : "");
        return fail("step");
    }
    // Columns go to fields by position, not by name: with fields id and name, a "SELECT name, id"
    // passed to OpenRows would put each value into the other's field.
    int column = 0;
    for (const auto& entry : m_tableFields) {
        if (!readColumn(m_statement, column++, *entry.second)) {
            m_lastStatus = ZKSmartTool::Status::Failure("column " + entry.first + " unreadable");
            return false;
        }
    }
    return succeed();
}

// Matters most when reading stops before the last row: an unfinished SELECT keeps its read
// transaction open until the statement is reset or finalised.
bool CZKTLDbTable::CloseRows()
{
    finalizeSlot();
    return true;
}

// The callback sees the live fields, which the next NextRow overwrites, so it must copy what it
// wants to keep. The walk ends alike after the last row and after a failed step; LastStatus tells
// which.
void CZKTLDbTable::WalkRows(const RowCallback& callback)
{
    while (NextRow())
        callback(m_tableFields);
}

// Rows are written and read field by field in much the same order each time,
// so the field after the one found last is tried before the search.
IZKTLDbField* CZKTLDbTable::findField(const std::string& name, IZKTLDbField::EFieldType type) const
{
    const auto end = m_tableFields.end();
    // With fields a, b and c, finding a makes b the hint, and finding c wraps it to a. Names are
    // unique, so the hint saves a search without changing which field is found; a missing name
    // leaves it as it was.
    const auto found = m_nextField != end && m_nextField->first == name ? m_nextField : m_tableFields.find(name);
    if (found == end)
        return nullptr;
    m_nextField = std::next(found) == end ? m_tableFields.begin() : std::next(found);
    // A name held with another type counts as missing, which is what keeps the unchecked cast in
    // valueOf correct for the getters and setters.
    return found->second->GetType() == type ? found->second.get() : nullptr;
}

int CZKTLDbTable::GetIntField(const std::string& name) const
{
    const auto* field = findField(name, IZKTLDbField::FIELD_INT);
    return field ? valueOf<int>(*field) : -1;
}

std::int64_t CZKTLDbTable::GetInt64Field(const std::string& name) const
{
    const auto* field = findField(name, IZKTLDbField::FIELD_INT64);
    return field ? valueOf<std::int64_t>(*field) : -1;
}

double CZKTLDbTable::GetDoubleField(const std::string& name) const
{
    const auto* field = findField(name, IZKTLDbField::FIELD_DOUBLE);
    return field ? valueOf<double>(*field) : missingDoubleField;
}

std::string CZKTLDbTable::GetStringField(const std::string& name) const
{
    std::string value;
    GetStringField(name, value);
    return value;
}

// Leaves the output unchanged on failure. The overload above returns an empty text both for a
// missing field and for a stored empty one, so this is the one that tells them apart.
bool CZKTLDbTable::GetStringField(const std::string& name, std::string& value) const
{
    const auto* field = findField(name, IZKTLDbField::FIELD_STR);
    if (!field)
        return false;
    value = valueOf<std::string>(*field);
    return true;
}

std::vector<unsigned char> CZKTLDbTable::GetBlobField(const std::string& name) const
{
    Bytes value;
    GetBlobField(name, value);
    return value;
}

bool CZKTLDbTable::GetBlobField(const std::string& name, std::vector<unsigned char>& value) const
{
    const auto* field = findField(name, IZKTLDbField::FIELD_BLOB);
    if (!field)
        return false;
    value = valueOf<Bytes>(*field);
    return true;
}

bool CZKTLDbTable::SetIntField(const std::string& name, int value)
{
    return storeValue(findField(name, IZKTLDbField::FIELD_INT), value);
}

bool CZKTLDbTable::SetInt64Field(const std::string& name, std::int64_t value)
{
    return storeValue(findField(name, IZKTLDbField::FIELD_INT64), value);
}

bool CZKTLDbTable::SetDoubleField(const std::string& name, double value)
{
    return storeValue(findField(name, IZKTLDbField::FIELD_DOUBLE), value);
}

bool CZKTLDbTable::SetStringField(const std::string& name, const std::string& value)
{
    return storeValue(findField(name, IZKTLDbField::FIELD_STR), value);
}

bool CZKTLDbTable::SetBlobField(const std::string& name, const std::vector<unsigned char>& value)
{
    return storeValue(findField(name, IZKTLDbField::FIELD_BLOB), value);
}

// Fixes the table name and the field list for the run: a field added or removed before PostInsert
// would no longer match the prepared placeholders.
bool CZKTLDbTable::BeginInsert()
{
    return prepareIntoSlot(insertStatement(m_tableName, m_tableFields));
}

// A row with a value that cannot be bound is not stepped: it would be stored
// with NULL or with the previous row's value in that column.
bool CZKTLDbTable::PostInsert()
{
    if (!m_connection || !m_statement)
        return fail("insert without BeginInsert");
    bool bound = true;
    int index = 1;
    for (const auto& entry : m_tableFields) {
        if (!bindField(m_statement, index++, *entry.second)) {
            m_errMessage = sqlite3_errmsg(m_connection);
            fail("bind");
            bound = false;
            break;
        }
    }
    bool inserted = false;
    if (bound) {
        inserted = sqlite3_step(m_statement) == SQLITE_DONE;
        if (!inserted) {
            m_errMessage = sqlite3_errmsg(m_connection);
            fail("insert");
        }
    }
    // A stepped statement must be reset before sqlite accepts new bindings, so this also runs
    // after a failure, which has been recorded by then. The field values stay, so a field not set
    // again before the next PostInsert repeats its old value.
    sqlite3_reset(m_statement);
    return inserted && succeed();
}

// Replaces the status of the last PostInsert with success while a connection is open, so each
// PostInsert has to be checked on its own. Nothing is committed here: rows written after
// BeginTransaction wait for CommitTransaction.
bool CZKTLDbTable::EndInsert() { return m_connection ? succeed() : fail("insert"); }

// Binds from the row passed in, not from this object's fields, so a WalkRows callback on one table
// can hand its row to another.
bool CZKTLDbTable::InsertRow(const FieldMap& row)
{
    sqlite3_stmt* statement = nullptr;
    if (!prepareOwnStatement(insertStatement(m_tableName, row), statement))
        return false;
    int index = 1;
    for (const auto& entry : row) {
        if (!bindField(statement, index++, *entry.second)) {
            fail("bind");
            sqlite3_finalize(statement);
            return false;
        }
    }
    return stepOnceAndFinalize(statement);
}

bool CZKTLDbTable::Execute(const std::string& sql) { return Execute(sql, {}); }

bool CZKTLDbTable::Execute(const std::string& sql, const std::vector<std::string>& values)
{
    sqlite3_stmt* statement = nullptr;
    if (!prepareOwnStatement(sql, statement))
        return false;
    if (!bindTexts(statement, values)) {
        fail("bind");
        sqlite3_finalize(statement);
        return false;
    }
    return stepOnceAndFinalize(statement);
}

bool CZKTLDbTable::BeginExecute(const std::string& sql) { return prepareIntoSlot(sql); }

// The texts are bound without a copy: they stay unchanged until the step and
// the bindings are cleared after it.
bool CZKTLDbTable::PostExecute(const std::vector<std::string>& values)
{
    if (!m_connection || !m_statement)
        return fail("execute without BeginExecute");
    bool done = false;
    if (!bindTexts(m_statement, values, SQLITE_STATIC)) {
        fail("bind");
    } else if (sqlite3_step(m_statement) != SQLITE_DONE) {
        fail("step");
    } else {
        done = true;
    }
    // Both calls are needed: reset makes the statement ready to run again but keeps its bindings,
    // which would still point at the caller's texts after the return. With them cleared, a shorter
    // list next time leaves the remaining parameters NULL instead of repeating old values.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    return done && succeed();
}

bool CZKTLDbTable::EndExecute()
{
    finalizeSlot();
    return m_connection ? succeed() : fail("execute");
}

// OpenRows and RunUpdate use the same conditions, so ones left from an earlier query also narrow
// this delete.
bool CZKTLDbTable::RunDelete()
{
    sqlite3_stmt* statement = nullptr;
    if (!prepareOwnStatement("DELETE FROM " + m_tableName + buildWhereClause(), statement))
        return false;
    int index = 1;
    if (!bindConditions(statement, index)) {
        fail("bind");
        sqlite3_finalize(statement);
        return false;
    }
    return stepOnceAndFinalize(statement);
}

bool CZKTLDbTable::RunUpdate()
{
    if (!m_connection)
        return fail("update");
    std::vector<const IZKTLDbField*> values;
    std::string assignments;
    // One pass builds the SET text and the list of values, so excluded fields drop out of both and
    // the numbering stays aligned. With fields id, name and size, id excluded and a bound
    // condition on id, the SQL is "UPDATE T SET name = ?, size = ? WHERE id = ?" with parameters
    // 1, 2 and 3. Excluding every field leaves an empty SET list, which sqlite refuses.
    for (const auto& [name, field] : m_tableFields) {
        if (std::find(m_excludedFields.begin(), m_excludedFields.end(), name) != m_excludedFields.end())
            continue;
        if (!assignments.empty())
            assignments += ", ";
        assignments += name + " = ?";
        values.push_back(field.get());
    }
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "UPDATE " + m_tableName + " SET " + assignments + buildWhereClause();
    if (!prepareOwnStatement(sql, statement))
        return false;
    int index = 1;
    for (const auto* value : values) {
        if (!bindField(statement, index++, *value)) {
            fail("bind");
            sqlite3_finalize(statement);
            return false;
        }
    }
    if (!bindConditions(statement, index)) {
        fail("bind");
        sqlite3_finalize(statement);
        return false;
    }
    return stepOnceAndFinalize(statement);
}

}  // namespace ZKSmartDatabase
