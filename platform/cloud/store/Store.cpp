/*
 * Owns one writing connection, guarded by the store lock, and a few read-only ones, each with its
 * own mutex and statement cache. Opening sets up the writer, the schema and the lasting meta
 * values before any reader is opened. Transactions run on the writer and roll back when their
 * scope is left without a commit.
 */
#include "platform/cloud/store/Store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/cloud/Crypto.h"
#include "platform/cloud/store/Schema.h"
#include "platform/cloud/store/StoreError.h"

namespace LocalCloud {

Store::~Store()
{
    for (auto& reader : readers_) {
        // Cached statements go first: sqlite3_close refuses to close a connection that still has
        // prepared statements.
        reader.statements.Clear();
        sqlite3_close(reader.db);
    }
    statements_.Clear();
    sqlite3_close(db_);
}

bool Store::Open(const std::string& file, std::string& error)
{
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // Sqlite leaves the handle null when it cannot allocate one, and then there is no message
        // to ask for.
        error = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
        return false;
    }
    statements_.SetConnection(db_);
    try {
        ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
        sqlite3_busy_timeout(db_, 5000);
        Execute("PRAGMA journal_mode=WAL");
        Execute("PRAGMA synchronous=NORMAL");
        Execute("PRAGMA foreign_keys=OFF");
        CreateSchema(*this);
        // Made only when absent, so the secret stays the same across restarts.
        if (Meta("server_secret").empty())
            SetMeta("server_secret", RandomSaltHex() + RandomSaltHex());
        serverSecret_ = Meta("server_secret");
        if (Meta("seq").empty())
            SetMeta("seq", "0");
    } catch (const StoreError& failure) {
        error = failure.what();
        return false;
    }
    // Opened last because a read-only connection cannot create the file or its tables.
    for (auto& reader : readers_) {
        if (sqlite3_open_v2(file.c_str(), &reader.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) !=
            SQLITE_OK) {
            error = reader.db ? sqlite3_errmsg(reader.db) : "cannot open the database for reading";
            return false;
        }
        reader.statements.SetConnection(reader.db);
        sqlite3_busy_timeout(reader.db, 5000);
    }
    return true;
}

Store::ReadLease Store::Read()
{
    // Starts one reader further on each call to spread the load: with 4 readers and a count of 6
    // the order tried is 2, 3, 0, 1. If all are busy, it waits for the first.
    const std::size_t first = nextReader_++ % readers_.size();
    for (std::size_t i = 0; i < readers_.size(); ++i) {
        Reader& reader = readers_[(first + i) % readers_.size()];
        std::unique_lock<std::mutex> lock(reader.mutex, std::try_to_lock);
        if (lock)
            return ReadLease(std::move(lock), reader.statements);
    }
    Reader& reader = readers_[first];
    return ReadLease(std::unique_lock<std::mutex>(reader.mutex), reader.statements);
}

void Store::Execute(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "sqlite failure";
        sqlite3_free(message);
        throw StoreError(text);
    }
}

std::string Store::Meta(const std::string& key)
{
    auto statement = Prepare("SELECT value FROM meta WHERE key = ?");
    statement.BindAll(key);
    return statement.Step() ? statement.Text(0) : std::string();
}

void Store::SetMeta(const std::string& key, const std::string& value)
{
    Prepare("INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .BindAll(key, value)
        .Run();
}

std::int64_t Store::NextVersion()
{
    auto statement = Prepare("UPDATE meta SET value = CAST(value AS INTEGER) + 1 WHERE key = 'seq' RETURNING value");
    if (!statement.Step())
        throw StoreError("version counter missing");
    // Read before Run, which steps past the row. A stored 41 becomes 42, and 42 is returned.
    const std::int64_t version = statement.Int(0);
    statement.Run();
    return version;
}

Transaction::Transaction(Store& store) : store_(store)
{
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not
    // midway.
    store_.Execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (done_)
        return;
    // An exception must not leave a destructor.
    try {
        store_.Execute("ROLLBACK");
    } catch (const StoreError&) {
    }
}

void Transaction::Commit()
{
    store_.Execute("COMMIT");
    // Set only after COMMIT succeeded, so a failed commit is still rolled back.
    done_ = true;
}

} // namespace LocalCloud
