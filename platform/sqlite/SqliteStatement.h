#pragma once

#include <cstdint>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace ZKSqlite {

class StatementCache;

// A value bound to a statement parameter; values never enter SQL text.
// Texts are UTF-8.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

enum class StepResult { Row, Done, Failed };

// One prepared statement of a connection the caller owns. It throws nothing:
// a failed call answers false (or StepResult::Failed) and ErrorText gives
// sqlite's reason; callers turn that into their own failure form.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* db, const char* sql);
    // A statement the cache keeps for its connection, given back when this goes.
    SqliteStatement(StatementCache& cache, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // False when the SQL did not compile; nothing else works then.
    bool IsPrepared() const { return statement_ != nullptr; }
    bool Bind(int index, const SqlValue& value);
    StepResult Step();

    bool IsNull(int column) const;
    std::int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;

    // sqlite's message of the connection's last error; it never holds bound values.
    std::string ErrorText() const;

private:
    sqlite3* db_;
    StatementCache* cache_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace ZKSqlite
