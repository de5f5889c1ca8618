#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/cloud/store/Statement.h"

namespace LocalCloud {

// The service's one sqlite connection. Callers hold Lock() for the whole of a
// request, so statements and transactions of two requests never interleave.
// Each connection keeps its statements compiled between requests.
class Store
{
public:
    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (creating when absent) the database file with mode 0600, WAL
    // journal and the current schema. On failure returns false with the reason.
    bool Open(const std::string& file, std::string& error);

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

    Statement Prepare(const char* sql) { return Statement(statements_, sql); }

    // A second, read-only connection for look-ups that must not wait for the
    // store lock; it sees committed data only. Hold ReadLock() while its
    // statements live.
    std::unique_lock<std::mutex> ReadLock() { return std::unique_lock<std::mutex>(readMutex_); }
    Statement PrepareRead(const char* sql) { return Statement(readStatements_, sql); }
    void Execute(const char* sql);

    std::string Meta(const std::string& key);
    // The secret that signs object URLs, made once when the store is first
    // created; safe to read without the lock once Open returned.
    const std::string& ServerSecret() const { return serverSecret_; }
    void SetMeta(const std::string& key, const std::string& value);
    // The next value of the global row-version counter; call inside a transaction.
    std::int64_t NextVersion();

private:
    sqlite3* db_ = nullptr;
    ZKSqlite::StatementCache statements_;
    std::mutex mutex_;
    sqlite3* reader_ = nullptr;
    ZKSqlite::StatementCache readStatements_;
    std::mutex readMutex_;
    std::string serverSecret_;
};

// Rolls back unless Commit() was called.
class Transaction
{
public:
    explicit Transaction(Store& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Store& store_;
    bool done_ = false;
};

} // namespace LocalCloud
