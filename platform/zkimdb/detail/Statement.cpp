#include "platform/zkimdb/detail/Statement.h"

#include <sqlite3.h>

#include "platform/os/WideText.h"

namespace ZKIMEXPIMP::Interface::detail {

Statement::Statement(sqlite3* db, const char* sql) : db_(db)
{
    failed_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK;
}

Statement::~Statement()
{
    sqlite3_finalize(statement_);
}

bool Statement::Bind(int index, std::int64_t value)
{
    failed_ = failed_ || sqlite3_bind_int64(statement_, index, value) != SQLITE_OK;
    return !failed_;
}

bool Statement::Bind(int index, const std::wstring& value)
{
    const std::string utf8 = zkos::wideToUtf8(value);
    failed_ = failed_ || sqlite3_bind_text(statement_, index, utf8.data(), static_cast<int>(utf8.size()),
                                           SQLITE_TRANSIENT) != SQLITE_OK;
    return !failed_;
}

bool Statement::BindNull(int index)
{
    failed_ = failed_ || sqlite3_bind_null(statement_, index) != SQLITE_OK;
    return !failed_;
}

bool Statement::Step()
{
    if (failed_) return false;
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    failed_ = result != SQLITE_DONE;
    return false;
}

bool Statement::Run()
{
    while (Step()) {
    }
    return !failed_;
}

std::int64_t Statement::Integer(int column) const
{
    return sqlite3_column_int64(statement_, column);
}

bool Statement::IsNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::wstring Statement::Text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (!text) return {};
    return zkos::utf8ToWide(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))));
}

std::string Statement::ErrorText() const
{
    return sqlite3_errmsg(db_);
}

}  // namespace ZKIMEXPIMP::Interface::detail
