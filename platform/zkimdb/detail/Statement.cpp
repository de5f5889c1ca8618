/*
 * Runs one SQLite statement behind a single failure flag: a failed prepare, bind or step sets
 * failed_, so a caller can chain calls and check once at the end. Bind the values first, then call
 * Step for a row and read its columns before the next Step.
 */
#include "platform/zkimdb/detail/Statement.h"

#include "platform/os/WideText.h"

namespace ZKIMEXPIMP::Interface::detail {

Statement::Statement(sqlite3* db, const char* sql) : statement_(db, sql)
{
    failed_ = !statement_.IsPrepared();
}

bool Statement::keep(bool succeeded)
{
    failed_ = failed_ || !succeeded;
    return !failed_;
}

bool Statement::Bind(int index, std::int64_t value)
{
    return !failed_ && keep(statement_.Bind(index, value));
}

bool Statement::Bind(int index, const std::wstring& value)
{
    return !failed_ && keep(statement_.Bind(index, zkos::wideToUtf8(value)));
}

bool Statement::BindNull(int index)
{
    return !failed_ && keep(statement_.Bind(index, nullptr));
}

bool Statement::Step()
{
    if (failed_) return false;
    const ZKSqlite::StepResult result = statement_.Step();
    if (result == ZKSqlite::StepResult::Row) return true;
    // Done ends the rows without setting the flag, while a result other than Row or Done sets it;
    // Failed tells the two apart after Step returned false.
    keep(result == ZKSqlite::StepResult::Done);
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
    return statement_.Int(column);
}

bool Statement::IsNull(int column) const
{
    return statement_.IsNull(column);
}

std::wstring Statement::Text(int column) const
{
    return zkos::utf8ToWide(statement_.Text(column));
}

std::string Statement::ErrorText() const
{
    return statement_.ErrorText();
}

}  // namespace ZKIMEXPIMP::Interface::detail
