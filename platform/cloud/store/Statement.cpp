#include "platform/cloud/store/Statement.h"

#include <sqlite3.h>

#include "platform/cloud/store/StoreError.h"

namespace LocalCloud {

Statement::Statement(sqlite3* db, const char* sql) : db_(db)
{
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
        throw StoreError(sqlite3_errmsg(db));
}

Statement::~Statement()
{
    sqlite3_finalize(statement_);
}

Statement& Statement::Bind(int index, const SqlValue& value)
{
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value))
        rc = sqlite3_bind_null(statement_, index);
    else if (const auto* number = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(statement_, index, *number);
    else if (const auto* real = std::get_if<double>(&value))
        rc = sqlite3_bind_double(statement_, index, *real);
    else {
        const auto& text = std::get<std::string>(value);
        rc = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        throw StoreError(sqlite3_errmsg(db_));
    return *this;
}

bool Statement::Step()
{
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw StoreError(sqlite3_errmsg(db_));
}

void Statement::Run()
{
    while (Step()) {
    }
}

bool Statement::IsNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Statement::Int(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

double Statement::Real(int column) const
{
    return sqlite3_column_double(statement_, column);
}

std::string Statement::Text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

std::optional<std::string> Statement::OptionalText(int column) const
{
    if (IsNull(column))
        return std::nullopt;
    return Text(column);
}

} // namespace LocalCloud
