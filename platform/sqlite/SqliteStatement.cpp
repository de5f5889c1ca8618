/*
 * Wraps one sqlite3_stmt through its life: compile or borrow, bind, step, read columns, then
 * finalize or give back. A statement that did not compile is held as null, which Bind and Step
 * check and the column readers do not. The readers need a current row, so they belong after a Step
 * that answered Row.
 */
#include "platform/sqlite/SqliteStatement.h"

#include <sqlite3.h>

#include "platform/sqlite/StatementCache.h"

namespace ZKSqlite {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db)
{
    // The length of -1 reads the SQL up to its NUL; only the first statement in it is compiled.
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
}

SqliteStatement::SqliteStatement(StatementCache& cache, const char* sql)
    : db_(cache.Connection()), cache_(&cache), statement_(cache.Take(sql))
{
}

SqliteStatement::~SqliteStatement()
{
    // A borrowed statement returns to its cache, which must therefore outlive this object.
    // Finalizing null does nothing, so a failed compile needs no case of its own.
    if (cache_ && statement_)
        cache_->Give(statement_);
    else
        sqlite3_finalize(statement_);
}

// Parameters count from 1, while the columns of the readers count from 0.
bool SqliteStatement::Bind(int index, const SqlValue& value)
{
    if (!statement_)
        return false;
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value))
        rc = sqlite3_bind_null(statement_, index);
    else if (const auto* number = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(statement_, index, *number);
    else if (const auto* real = std::get_if<double>(&value))
        rc = sqlite3_bind_double(statement_, index, *real);
    else {
        const auto& text = std::get<std::string>(value);
        // SQLITE_TRANSIENT makes sqlite copy the text at once, so value may go before Step. The
        // explicit size keeps NUL bytes inside it.
        rc = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    return rc == SQLITE_OK;
}

StepResult SqliteStatement::Step()
{
    if (!statement_)
        return StepResult::Failed;
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return StepResult::Row;
    // Every code besides a row or the end counts as a failure, a broken constraint or a busy
    // database included.
    return rc == SQLITE_DONE ? StepResult::Done : StepResult::Failed;
}

bool SqliteStatement::IsNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::Int(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

double SqliteStatement::Real(int column) const
{
    return sqlite3_column_double(statement_, column);
}

std::string SqliteStatement::Text(int column) const
{
    // The text is fetched before its size, because fetching may convert the value and change its
    // length. SQL NULL gives a null pointer and so an empty string; IsNull tells the two apart.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

std::string SqliteStatement::ErrorText() const
{
    return sqlite3_errmsg(db_);
}

}  // namespace ZKSqlite
