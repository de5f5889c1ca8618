#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sqlite/SqliteStatement.h"
#include "platform/sqlite/StatementCache.h"

namespace LocalCloud {

using SqlValue = ZKSqlite::SqlValue;

// One prepared statement. Failures throw StoreError (caught where a request is
// answered, so a failed statement rolls its transaction back).
class Statement
{
public:
    Statement(sqlite3* db, const char* sql);
    // A statement the connection's cache keeps between uses.
    Statement(ZKSqlite::StatementCache& cache, const char* sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const SqlValue& value);
    template <typename... Values>
    Statement& BindAll(const Values&... values)
    {
        int index = 0;
        (Bind(++index, SqlValue(values)), ...);
        return *this;
    }

    // Steps once; true while a row is available.
    bool Step();
    // Steps to the end (for statements without result rows).
    void Run();

    bool IsNull(int column) const;
    std::int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;
    std::optional<std::string> OptionalText(int column) const;

private:
    ZKSqlite::SqliteStatement statement_;
};

} // namespace LocalCloud
