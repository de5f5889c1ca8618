/*
 * A background thread turns uploaded store files into rows and a downloadable copy. It takes the
 * oldest queued extraction, unpacks the file, reads and checks its rows, replaces the project's
 * rows in one transaction, writes the issued versions back into the copy, and puts that copy in
 * place of the upload in a second transaction. The slow file work runs without the store lock, so
 * after each such stretch the job is checked against the database again. Where both locks are
 * needed, the store lock is taken before mutex_, never the other way round.
 */
#include "platform/cloud/store/StoreExtractor.h"

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/cloud/Clock.h"
#include "platform/cloud/ServiceConfig.h"
#include "platform/cloud/services/project/Projects.h"
#include "platform/cloud/services/project/RowWrite.h"
#include "platform/cloud/store/FileDigest.h"
#include "platform/cloud/store/ObjectStore.h"
#include "platform/cloud/store/Store.h"
#include "platform/cloud/store/StoreError.h"

namespace LocalCloud {

namespace {

// A store table and the row kind it holds.
struct KindTable
{
    const char* table;
    const char* kind;
};

const KindTable businessTables[] = {{"zkdb_proj", "project"}, {"zkdb_comp", "component"}, {"zkdb_ass", "assembly"}};
const KindTable bimTables[] = {{"zkdb_bimprop", "component/bimProperties"}};

// Any type other than businessProperties gets the BIM table.
std::vector<KindTable> tablesOf(const std::string& type)
{
    if (type == businessProperties)
        return {std::begin(businessTables), std::end(businessTables)};
    return {std::begin(bimTables), std::end(bimTables)};
}

struct StoreRow
{
    const char* table;
    const char* kind;
    std::string guid;
    web::json::value doc;
    std::int64_t version = 0;
};

// Its text becomes the error recorded with the extraction.
class ExtractionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The uploaded store, gunzipped into "tmp/", opened read-write (it is our copy).
class StoreCopy
{
public:
    explicit StoreCopy(std::string path) : path_(std::move(path)) {}
    // Runs on every way out of extract, so neither the copy nor its gzip form stays in "tmp/".
    // Closing comes before removal; after Close() the handle is null, which sqlite3_close ignores.
    // A gzip file already moved away is simply not found.
    ~StoreCopy()
    {
        sqlite3_close(db_);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        std::filesystem::remove(path_ + ".gz", ignored);
    }
    const std::string& path() const { return path_; }
    sqlite3* Open()
    {
        // Without the CREATE flag a missing file is an error. Sqlite reads the content only at the
        // first query, so a file of another format usually passes here and fails in readRows.
        if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw ExtractionError("store file is not a sqlite database");
        return db_;
    }
    void Close()
    {
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    std::string path_;
    sqlite3* db_ = nullptr;
};

bool hasTable(sqlite3* db, const char* table)
{
    Statement statement(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    statement.BindAll(std::string(table));
    return statement.Step();
}

// Collects the rows to keep, in table order, without touching the service's database. One bad row
// fails the whole extraction, so a store is never taken over in part. A table the store lacks is
// skipped.
std::vector<StoreRow> readRows(sqlite3* db, const std::string& type, const std::string& projectId)
{
    std::vector<StoreRow> rows;
    try {
        for (const auto& [table, kind] : tablesOf(type)) {
            if (!hasTable(db, table))
                continue;
            // A table name cannot be bound as a parameter; these come from the fixed lists above.
            Statement statement(db, (std::string("SELECT Guid, Info, Flag FROM ") + table).c_str());
            while (statement.Step()) {
                // Flag 3 marks a removed row, which is left out here and deleted from the copy
                // later.
                if (statement.Int(2) == 3)
                    continue;
                StoreRow row{table, kind, statement.Text(0), {}, 0};
                std::error_code error;
                const auto info = web::json::value::parse(statement.Text(1), error);
                if (error || !info.is_object())
                    throw ExtractionError(std::string(table) + " row " + row.guid + ": Info is not a JSON object");
                if (row.guid.empty())
                    throw ExtractionError(std::string(table) + ": a row without Guid");
                // A project table may hold no project but the one uploaded to, otherwise the rows
                // would describe a different project.
                if (std::string(kind) == projectKind && row.guid != projectId)
                    throw ExtractionError("project row " + row.guid + " is not project " + projectId);
                row.doc = WithoutServerKeys(info);
                // Ids are filled in only where the document has none; values it already carries
                // are kept.
                if (!row.doc.has_field("id"))
                    row.doc["id"] = web::json::value::string(row.guid);
                if (std::string(kind) != projectKind && !row.doc.has_field("projectId"))
                    row.doc["projectId"] = web::json::value::string(projectId);
                rows.push_back(std::move(row));
            }
        }
    } catch (const StoreError& failure) {
        throw ExtractionError(std::string("store file unreadable: ") + failure.what());
    }
    return rows;
}

// The copy as clients download it: issued versions, no change marks, no
// removed rows, no resource table.
void writeVersionsBack(sqlite3* db, const std::string& type, const std::vector<StoreRow>& rows)
{
    try {
        // One transaction for all updates spares sqlite a commit per row.
        Statement(db, "BEGIN").Run();
        for (const auto& row : rows)
            Statement(db, (std::string("UPDATE ") + row.table + " SET Ver = ?, Flag = 0 WHERE Guid = ?").c_str())
                .BindAll(row.version, row.guid)
                .Run();
        for (const auto& [table, kind] : tablesOf(type))
            if (hasTable(db, table))
                Statement(db, (std::string("DELETE FROM ") + table + " WHERE Flag = 3").c_str()).Run();
        Statement(db, "DROP TABLE IF EXISTS zkdb_res").Run();
        Statement(db, "COMMIT").Run();
        // Must follow COMMIT, as sqlite refuses VACUUM inside a transaction. It rebuilds the file
        // without the pages the deletions freed, so the download shrinks.
        Statement(db, "VACUUM").Run();
    } catch (const StoreError& failure) {
        throw ExtractionError(std::string("cannot write the store copy: ") + failure.what());
    }
}

// What an extraction may inflate a store to: the configured limit, and a
// third of the free space of the data folder (the copy, its rewrite and its
// gzip form take room at once).
std::uint64_t extractionLimit(const std::string& dataFolder, std::int64_t configured)
{
    // A negative setting counts as 0. With 1000000000 configured and 300000 free blocks of 4096
    // bytes, a third of the space is 409600000, and that becomes the limit. If the disk cannot be
    // queried, the configured limit stands alone.
    std::uint64_t limit = static_cast<std::uint64_t>(std::max<std::int64_t>(configured, 0));
    struct statvfs disk{};
    if (::statvfs(dataFolder.c_str(), &disk) == 0)
        limit = std::min<std::uint64_t>(limit, std::uint64_t(disk.f_bavail) * disk.f_frsize / 3);
    return limit;
}

} // namespace

// One queued extraction as read from the database. The queued value tells it from a later upload
// of the same project and type.
struct StoreExtractor::Job
{
    std::string projectId;
    std::string type;
    std::string objectId;
    Principal principal;
    std::int64_t queued = 0;
};

std::optional<StoreExtractor::ExtractionRow> StoreExtractor::readExtraction(const std::string& projectId,
                                                                           const std::string& type)
{
    auto extraction = context_.store.Prepare(
        "SELECT state, polls_left, not_before, queued FROM extractions WHERE project_id = ? AND type = ?");
    extraction.BindAll(projectId, type);
    if (!extraction.Step())
        return std::nullopt;
    ExtractionRow row{extraction.Text(0), extraction.Int(1), extraction.Int(2), extraction.Int(3)};
    extraction.Run();
    return row;
}

// Answers a status poll and may change the row, so the caller must hold the store lock. With an
// extraction row the answer is its state, or "0" while delayed. Without one it is "1" if a stored
// file exists, "3" if only rows exist, and "2" if there is neither.
std::string StoreExtractor::State(const std::string& projectId, const std::string& type)
{
    Store& store = context_.store;
    if (const auto row = readExtraction(projectId, type)) {
        // The failure is known but not yet in the database, so it is reported from memory.
        // Comparing queued values keeps an old failure from being pinned on a newer upload.
        if (row->state == "0" && unrecordedQueue(projectId, type) == row->queued)
            return "-1";
        if (row->pollsLeft > 0) {
            // Each poll uses up one: with polls_left 2, two calls answer "0" and the third goes on
            // to the time check.
            store.Prepare("UPDATE extractions SET polls_left = polls_left - 1 WHERE project_id = ? AND type = ?")
                .BindAll(projectId, type)
                .Run();
            return "0";
        }
        return context_.clock.NowMs() < row->notBefore ? "0" : row->state;
    }
    // The comparison also drops a NULL object_id, so a file whose first extraction is pending does
    // not count.
    auto file = store.Prepare("SELECT 1 FROM store_files WHERE project_id = ? AND type = ? AND object_id <> ''");
    file.BindAll(projectId, type);
    if (file.Step())
        return "1";
    for (const auto& [table, kind] : tablesOf(type)) {
        auto rows = store.Prepare("SELECT 1 FROM rows WHERE project_id = ? AND kind = ? LIMIT 1");
        rows.BindAll(projectId, std::string(kind));
        if (rows.Step())
            return "3";
    }
    return "2";
}

bool StoreExtractor::isQueued(const std::string& projectId, const std::string& type)
{
    auto lock = context_.store.Lock();
    // True only while waiting can help: with polls or time still to pass, State would answer "0"
    // even after the work is done. An empty result from unrecordedQueue differs from any number,
    // so having no failure in memory counts as queued.
    const auto row = readExtraction(projectId, type);
    return row && row->state == "0" && row->pollsLeft <= 0 && context_.clock.NowMs() >= row->notBefore &&
           unrecordedQueue(projectId, type) != row->queued;
}

void StoreExtractor::AwaitQueued(const std::string& projectId, const std::string& type,
                                 std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The count is taken before the state is looked at. A job that ends between the two
        // changes the count, so the wait below returns at once and its notification is not missed.
        std::uint64_t seen = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            seen = processed_;
        }
        try {
            if (!isQueued(projectId, type))
                return;
        } catch (const StoreError&) {
            // An unreadable database ends the wait; the caller gets no error.
            return;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        // Any finished job wakes this, even another project's, so the loop checks the state again.
        // The deadline is fixed once and does not grow with each round.
        if (!processedOne_.wait_until(lock, deadline, [&] { return processed_ != seen || stopping_; }) || stopping_)
            return;
    }
}

void StoreExtractor::Start()
{
    thread_ = std::thread([this] { run(); });
    // Extractions left queued by an earlier run are picked up without a new upload.
    Wake();
}

void StoreExtractor::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    processedOne_.notify_all();
    // Stopping is noticed between jobs, so this waits for a running extraction to end.
    if (thread_.joinable())
        thread_.join();
}

void StoreExtractor::Wake()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Several wakes before the thread looks merge into one, which is enough because each pass
        // empties the queue.
        pending_ = true;
    }
    wake_.notify_all();
}

bool StoreExtractor::stopping()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stopping_;
}

void StoreExtractor::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Failures the store did not take are offered to it again now and then.
            const auto retry = std::chrono::seconds(1);
            // The flag is part of the condition, so a Wake sent while the thread was busy is not
            // lost.
            wake_.wait_for(lock, unrecorded_.empty() ? std::chrono::hours(24) : retry,
                           [this] { return pending_ || stopping_; });
            if (stopping_)
                return;
            // Cleared before the work starts, so an upload that arrives during it causes another
            // pass.
            pending_ = false;
        }
        recordUnrecorded();
        Job job;
        while (!stopping() && takeJob(job)) {
            process(job);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Counts failed and dropped jobs too, since AwaitQueued only needs to know that
                // something ended.
                ++processed_;
            }
            processedOne_.notify_all();
        }
    }
}

// Picks the job without changing its row, which stays '0' until a result is recorded; an
// extraction cut short by a restart is thus found again. A StoreError counts as no job.
bool StoreExtractor::takeJob(Job& job)
{
    auto lock = context_.store.Lock();
    try {
        auto statement = context_.store.Prepare(
            "SELECT e.project_id, e.type, COALESCE(f.pending_object_id, ''), e.enterprise_id, e.user_id, e.queued "
            "FROM extractions e LEFT JOIN store_files f ON f.project_id = e.project_id AND f.type = e.type "
            "WHERE e.state = '0' ORDER BY e.queued");
        while (statement.Step()) {
            job.projectId = statement.Text(0);
            job.type = statement.Text(1);
            job.objectId = statement.Text(2);
            job.principal.enterpriseId = statement.Int(3);
            job.principal.userId = statement.Int(4);
            job.queued = statement.Int(5);
            // A failure waiting to be written is not extracted again.
            if (unrecordedQueue(job.projectId, job.type) != job.queued)
                return true;
        }
        return false;
    } catch (const StoreError&) {
        return false;
    }
}

// Locks mutex_ itself, so it must not be called with mutex_ held. Callers may hold the store lock.
std::optional<std::int64_t> StoreExtractor::unrecordedQueue(const std::string& projectId, const std::string& type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = unrecorded_.find({projectId, type});
    return found == unrecorded_.end() ? std::nullopt : std::optional<std::int64_t>(found->second.queued);
}

// Needs the store lock, and the answer holds only as long as that lock is kept.
bool StoreExtractor::isCurrent(const Job& job)
{
    // The extraction is still the one the job was taken for (no newer upload, no deletion).
    auto statement = context_.store.Prepare(
        "SELECT 1 FROM extractions WHERE project_id = ? AND type = ? AND queued = ? AND state = '0'");
    statement.BindAll(job.projectId, job.type, job.queued);
    return statement.Step();
}

// Catches every standard exception, because one that escaped the thread would end the process. The
// catch for std::exception comes last since the other two types derive from it.
void StoreExtractor::process(const Job& job)
{
    std::string reason;
    try {
        extract(job);
        return;
    } catch (const ExtractionError& failure) {
        reason = failure.what();
    } catch (const StoreError& failure) {
        reason = std::string("store: ") + failure.what();
    } catch (const std::exception& failure) {
        reason = failure.what();
    }
    // What the extraction wrote is gone by now, so a full disk has room again.
    recordFailure(job, reason);
}

void StoreExtractor::recordFailure(const Job& job, const std::string& reason)
{
    try {
        auto lock = context_.store.Lock();
        // A failure of an outdated job is dropped, so it cannot mark a newer upload as failed. The
        // entry in memory is erased in either case.
        if (isCurrent(job))
            context_.store.Prepare("UPDATE extractions SET state = '-1', error = ? WHERE project_id = ? AND type = ?")
                .BindAll(reason, job.projectId, job.type)
                .Run();
        std::lock_guard<std::mutex> kept(mutex_);
        unrecorded_.erase({job.projectId, job.type});
    } catch (const StoreError&) {
        std::lock_guard<std::mutex> kept(mutex_);
        // The database refused the result, so it is kept in memory. Until it is written, State
        // reports it, takeJob skips the job and run retries about once a second.
        unrecorded_[{job.projectId, job.type}] = {job.queued, reason};
    }
}

void StoreExtractor::recordUnrecorded()
{
    std::map<JobKey, Unrecorded> waiting;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Works on a snapshot, since recordFailure locks mutex_ and changes the map itself.
        waiting = unrecorded_;
    }
    for (const auto& [key, failure] : waiting) {
        Job job;
        job.projectId = key.first;
        job.type = key.second;
        job.queued = failure.queued;
        recordFailure(job, failure.reason);
    }
}

void StoreExtractor::extract(const Job& job)
{
    // Created before anything can throw, so its destructor cleans up after each failure below.
    StoreCopy copy(context_.objects.TempPath() + ".db3");
    ContentDigest content;
    if (job.objectId.empty())
        throw ExtractionError("store file is not gzip");
    const std::uint64_t limit = extractionLimit(context_.dataFolder, context_.config.Get().extractLimitBytes);
    switch (GunzipFile(context_.objects.PathOf(job.objectId), copy.path(), content, limit)) {
    case GunzipResult::Ok:
        break;
    case GunzipResult::NotGzip:
        throw ExtractionError("store file is not gzip");
    case GunzipResult::TooLarge:
        throw ExtractionError("store file inflates to more than " + std::to_string(limit) + " bytes");
    case GunzipResult::WriteFailed:
        throw ExtractionError("cannot write the store copy (disk full?)");
    }
    sqlite3* db = copy.Open();
    auto rows = readRows(db, job.type, job.projectId);
    {
        auto lock = context_.store.Lock();
        // The upload may have been replaced or deleted during unpacking. Nothing has been written
        // yet, and a newer upload has its own queued value for the next takeJob.
        if (!isCurrent(job))
            return;
        if (context_.config.Get().extractFail)
            throw ExtractionError("extraction failure forced");
        Store& store = context_.store;
        if (AccessOf(store, job.projectId, job.principal) == ProjectAccess::Foreign)
            throw ExtractionError("project " + job.projectId + " belongs to another enterprise");
        const auto now = context_.clock.Now();
        Transaction transaction(store);
        TouchProject(store, job.projectId, job.principal, now);
        // The upload replaces all rows of these kinds, so rows it no longer has disappear. Readers
        // see the old set or the new one, as both steps share the transaction.
        for (const auto& [table, kind] : tablesOf(job.type))
            store.Prepare("DELETE FROM rows WHERE project_id = ? AND kind = ?")
                .BindAll(job.projectId, std::string(kind))
                .Run();
        // The issued version is kept in the row for writeVersionsBack.
        for (auto& row : rows)
            row.version = WriteRow(store, row.kind, job.projectId, row.guid, row.doc, now, "extraction").version;
        transaction.Commit();
    }
    // The rows are committed and the lock is released, so requests go on while the copy is
    // rewritten and compressed.
    writeVersionsBack(db, job.type, rows);
    copy.Close();
    const std::string gzipped = copy.path() + ".gz";
    ContentDigest stored, raw;
    // The copy was changed after unpacking, so its digest is taken anew. The order counts: the
    // gzip file must be written before it can be digested.
    if (!DigestFile(copy.path(), raw) || !GzipFile(copy.path(), gzipped) || !DigestFile(gzipped, stored))
        throw ExtractionError("cannot write the store copy");
    auto lock = context_.store.Lock();
    // A newer upload may have come in during the rewrite. The rows written above stay until its
    // own extraction replaces them.
    if (!isCurrent(job))
        return;
    Store& store = context_.store;
    StoredObject object{"", job.projectId + ".db3.gz", stored.size, stored.md5, true, raw.md5, raw.size};
    // Declared after the lock, so a rollback finishes before the lock is released.
    Transaction transaction(store);
    const auto adopted = context_.objects.Adopt(store, gzipped, object, context_.clock.Now());
    if (!adopted)
        throw ExtractionError("cannot keep the store copy");
    std::string previous;
    {
        auto old = store.Prepare("SELECT COALESCE(object_id, '') FROM store_files WHERE project_id = ? AND type = ?");
        old.BindAll(job.projectId, job.type);
        if (old.Step())
            previous = old.Text(0);
    }
    store.Prepare("UPDATE store_files SET object_id = ?, pending_object_id = NULL WHERE project_id = ? AND type = ?")
        .BindAll(adopted->id, job.projectId, job.type)
        .Run();
    store.Prepare("UPDATE extractions SET state = '1', error = '' WHERE project_id = ? AND type = ?")
        .BindAll(job.projectId, job.type)
        .Run();
    // Only after the UPDATE do both the former copy and the raw upload lose their reference in
    // store_files; earlier, RemoveIfUnreferenced would have kept them. An empty previous id, as on
    // a first upload, is ignored.
    context_.objects.RemoveIfUnreferenced(store, previous);
    context_.objects.RemoveIfUnreferenced(store, job.objectId);
    transaction.Commit();
}

} // namespace LocalCloud
