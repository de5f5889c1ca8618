#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace ZKSqlite {

// Prepared statements of one connection kept between uses, by SQL text: a
// statement is compiled once and then reset and unbound for each use. A
// statement lent out is not lent again until it comes back (a nested use of
// the same SQL gets a second one). sqlite recompiles a kept statement itself
// when the schema changes. Clear() (or the destructor) must run before the
// connection closes, with no statement lent out.
class StatementCache
{
public:
    explicit StatementCache(sqlite3* db = nullptr) : db_(db) {}
    ~StatementCache() { Clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The connection the statements are compiled on; clears the kept ones.
    void SetConnection(sqlite3* db);
    sqlite3* Connection() const { return db_; }

    // A kept statement for the SQL, or a newly compiled one; null when it
    // does not compile (sqlite3_errmsg of the connection says why).
    sqlite3_stmt* Take(const char* sql);
    // Takes a statement back: it is reset and unbound and kept (finalized
    // once MaxKept are kept).
    void Give(sqlite3_stmt* statement);
    // Finalizes the kept statements.
    void Clear();

    static constexpr std::size_t MaxKept = 256;

private:
    sqlite3* db_;
    std::mutex mutex_;
    std::unordered_multimap<std::string, sqlite3_stmt*> kept_;
};

}  // namespace ZKSqlite
