#pragma once

#include <cstdint>
#include <string>

#include "platform/sqlite/SqliteStatement.h"

namespace ZKIMEXPIMP::Interface::detail {

// One prepared statement; values are bound, never spliced into the SQL. Wide
// texts are stored as UTF-8.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    template <typename... Values>
    bool BindAll(const Values&... values)
    {
        int index = 0;
        return (Bind(++index, values) && ...);
    }
    bool Bind(int index, std::int64_t value);
    bool Bind(int index, std::uint32_t value) { return Bind(index, static_cast<std::int64_t>(value)); }
    bool Bind(int index, std::int32_t value) { return Bind(index, static_cast<std::int64_t>(value)); }
    bool Bind(int index, const std::wstring& value);
    bool BindNull(int index);

    // True while a row is available; false at the end or on an error (Failed).
    bool Step();
    bool Failed() const { return failed_; }
    // Runs to the end; false on an error.
    bool Run();

    std::int64_t Integer(int column) const;
    bool IsNull(int column) const;
    std::wstring Text(int column) const;

    // sqlite's message of the last error of the connection.
    std::string ErrorText() const;

private:
    // The first failure sticks: later binds and steps do nothing.
    bool keep(bool succeeded);

    ZKSqlite::SqliteStatement statement_;
    bool failed_ = false;
};

}  // namespace ZKIMEXPIMP::Interface::detail
