/*
 * Lends out compiled statements by SQL text: Take removes one from the map or compiles it, and
 * Give cleans it and puts it back. The mutex guards the map alone, not the connection pointer.
 */
#include "platform/sqlite/StatementCache.h"

#include <sqlite3.h>

namespace ZKSqlite {

void StatementCache::SetConnection(sqlite3* db)
{
    // The kept statements belong to the old connection and must go before it is replaced.
    Clear();
    db_ = db;
}

sqlite3_stmt* StatementCache::Take(const char* sql)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = kept_.find(sql);
        if (found != kept_.end()) {
            sqlite3_stmt* statement = found->second;
            // Taking the entry out is what stops a second borrower from getting the same
            // statement.
            kept_.erase(found);
            return statement;
        }
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

void StatementCache::Give(sqlite3_stmt* statement)
{
    // Reset ends a half-read result but leaves the values bound, hence the second call.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (kept_.size() < MaxKept) {
            kept_.emplace(sqlite3_sql(statement), statement);
            return;
        }
    }
    sqlite3_finalize(statement);
}

void StatementCache::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [sql, statement] : kept_)
        sqlite3_finalize(statement);
    kept_.clear();
}

}  // namespace ZKSqlite
