/*
 * Wraps a sqlite statement so that failures to prepare, bind or step arrive as StoreError with
 * sqlite's message, and callers need not check results. Values are bound first, then rows are
 * stepped through and their columns read.
 */
#include "platform/cloud/store/Statement.h"

#include "platform/cloud/store/StoreError.h"

namespace LocalCloud {

Statement::Statement(sqlite3* db, const char* sql) : statement_(db, sql)
{
    if (!statement_.IsPrepared())
        throw StoreError(statement_.ErrorText());
}

Statement::Statement(ZKSqlite::StatementCache& cache, const char* sql) : statement_(cache, sql)
{
    if (!statement_.IsPrepared())
        throw StoreError(statement_.ErrorText());
}

Statement& Statement::Bind(int index, const SqlValue& value)
{
    if (!statement_.Bind(index, value))
        throw StoreError(statement_.ErrorText());
    return *this;
}

bool Statement::Step()
{
    const ZKSqlite::StepResult result = statement_.Step();
    if (result == ZKSqlite::StepResult::Failed)
        throw StoreError(statement_.ErrorText());
    // False means the end was reached; a failure has already thrown, so the two cannot be
    // confused.
    return result == ZKSqlite::StepResult::Row;
}

void Statement::Run()
{
    while (Step()) {
    }
}

bool Statement::IsNull(int column) const
{
    return statement_.IsNull(column);
}

std::int64_t Statement::Int(int column) const
{
    return statement_.Int(column);
}

double Statement::Real(int column) const
{
    return statement_.Real(column);
}

std::string Statement::Text(int column) const
{
    return statement_.Text(column);
}

std::optional<std::string> Statement::OptionalText(int column) const
{
    // Asked first so that NULL stays distinct from an empty text.
    if (IsNull(column))
        return std::nullopt;
    return Text(column);
}

} // namespace LocalCloud
