#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/cloud/store/Statement.h"

namespace LocalCloud {

// The service's writing sqlite connection. Callers hold Lock() for the whole of a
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

    // One of a few read-only connections, for look-ups that must not wait for
    // the store lock; it sees committed data only. Its statements must end
    // before the lease does.
    class ReadLease
    {
    public:
        Statement Prepare(const char* sql) { return Statement(*statements_, sql); }

    private:
        friend class Store;
        ReadLease(std::unique_lock<std::mutex> lock, ZKSqlite::StatementCache& statements)
            : lock_(std::move(lock)), statements_(&statements)
        {
        }
        std::unique_lock<std::mutex> lock_;
        ZKSqlite::StatementCache* statements_;
    };
    // A free read connection, else waits for one.
    ReadLease Read();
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
    struct Reader
    {
        sqlite3* db = nullptr;
        ZKSqlite::StatementCache statements;
        std::mutex mutex;
    };
    // Enough that concurrent downloads and credential look-ups rarely wait.
    std::array<Reader, 4> readers_;
    std::atomic<std::size_t> nextReader_{0};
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
