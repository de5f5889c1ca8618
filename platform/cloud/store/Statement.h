#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace LocalCloud {

// A value bound to a statement parameter; values never enter SQL text.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// One prepared statement. Failures throw StoreError (caught where a request is
// answered, so a failed statement rolls its transaction back).
class Statement
{
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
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
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace LocalCloud
