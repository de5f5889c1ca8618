/*
 * Brings the server's project data into the local sqlite stores, either by replacing whole tables
 * or the store file, or by applying only the differences. A whole download fetches first, builds a
 * staged file beside the target and swaps it in once it passes its check. A sync compares
 * versions, asks the service for verdicts on each kind's rows and then inserts, updates or deletes
 * the rows named. Network waits happen before m_rowMutex is taken, and that mutex is not
 * recursive, so a method that holds it must not call another one that locks. The project row is
 * written after the other rows, since its version is what later comparisons rely on.
 */
#include "core/db/store/datastore/CZKDBDataStore.h"

#include <filesystem>
#include <memory>

#include "core/db/store/datastore/IZKDBDataStoreOwner.h"
#include "core/db/store/datastore/StoreFileCheck.h"
#include "core/db/store/datastore/detail/RequestWait.h"
#include "core/db/store/datastore/detail/ServerRows.h"
#include "core/db/store/datastore/detail/StoreSql.h"
#include "core/db/store/datastore/detail/StoreText.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/db/store/transfer/FileFetch.h"
#include "core/tool/util/CZKTLDbTable.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

// Download of the project store, version comparison and the sync of server
// changes into an existing store.
namespace ZKSmartDB {

using namespace detail;

namespace {

// Row GUIDs per request. With eight requests in flight, one round of fetchRowBatches covers up to
// 4000 rows.
constexpr std::size_t downloadBatchSize = 500;
// Batch requests in flight at once, as many as the download threads.
constexpr std::size_t batchesInFlight = 8;
// The user version of a BIM store whose rows are the service's whole set.
constexpr int serverBimPropsMark = 1;

}  // namespace

// Compares the version of the local project row with the server's and combines the result with the
// local flag. For example, local 5 and server 7 gives VER_SERVER_NEWER for a clean row and
// VER_BOTH_CHANGED for a changed one, while 5 against 5 gives VER_EQUAL or VER_LOCAL_CHANGED. True
// means the comparison ran without an error, not that a state was found.
bool CZKDBDataStore::CompareVersion(int& state)
{
    DbTable db;
    std::vector<SStoredRow> rows;
    if (!reported(openKindTable(db, StorePath(KIND_PROJ), KIND_PROJ, false)) ||
        !reported(SelectRows(db, GetTableName(KIND_PROJ), "", {}, rows)))
        return false;
    // The connection is closed before the request, so the store file is not held open during the
    // network wait.
    db.Close();
    // A store without a project row counts as clean at version 0, so a server at version 3 gives
    // VER_SERVER_NEWER.
    const int localVer = rows.empty() ? 0 : rows.front().ver;
    const int localFlag = rows.empty() ? FLAG_CLEAN : rows.front().flag;
    if (!isLoggedIn()) {
        state = VER_UNKNOWN;
        return true;
    }
    auto record = std::make_shared<Json>();
    if (!awaitRequest(net()->GetJsonByProjId(m_guid, record)))
        return false;
    if (record->IsEmpty()) {
        state = VER_UNKNOWN;
        return true;
    }
    // A created or removed project row returns true with state left as the caller passed it, so
    // callers must set it beforehand. SyncFromServer starts with VER_UNKNOWN and therefore treats
    // this case as nothing it can sync.
    if (localFlag != FLAG_CLEAN && localFlag != FLAG_CHANGED)
        return true;
    const Json& constRecord = *record;
    const int serverVer = constRecord[L"version"].AsInt();
    if (localVer > serverVer) {
        setLastError(L"local version greater than server");
        return false;
    }
    if (localFlag == FLAG_CLEAN)
        state = localVer == serverVer ? VER_EQUAL : VER_SERVER_NEWER;
    else
        state = localVer == serverVer ? VER_LOCAL_CHANGED : VER_BOTH_CHANGED;
    return true;
}

// Pulls server changes only when the server is ahead, that is for VER_SERVER_NEWER and
// VER_BOTH_CHANGED. An unknown state, which includes not being logged in, returns false.
bool CZKDBDataStore::SyncFromServer()
{
    int state = VER_UNKNOWN;
    if (!CompareVersion(state) || state == VER_UNKNOWN)
        return false;
    if (state == VER_EQUAL || state == VER_LOCAL_CHANGED)
        return true;
    // The row kinds and the resources must all succeed before the project version moves. If one
    // fails, the local project version stays behind, so the next call sees the server as newer and
    // runs the sync again.
    if (!SyncKind(KIND_COMP) || !SyncKind(KIND_ASS) || !SyncKind(KIND_BIMPROP) || !m_owner->SyncResDir(L"/proj_" + m_guid.GetText() + L"/"))
        return false;
    auto record = std::make_shared<Json>();
    if (!awaitRequest(net()->GetJsonByProjId(m_guid, record)))
        return false;
    if (state == VER_SERVER_NEWER)
        return WriteServerRow(KIND_PROJ, *record);
    // Local changes of the project row stay; only its version follows the server.
    DbTable db;
    const std::string table = GetTableName(KIND_PROJ);
    if (!reported(openKindTable(db, StorePath(KIND_PROJ), KIND_PROJ, false)))
        return false;
    const Json& constRecord = *record;
    const std::string version = IntText(constRecord[L"version"].AsInt());
    return reported(InTransaction(db, [&] { return Run(db, "UPDATE " + table + " SET Ver = ?", {version}); }));
}

// The BIM property rows come down with the project, in batches, fetched
// before any store file is replaced.
bool CZKDBDataStore::DownloadStore()
{
    const std::string target = StorePath(KIND_PROJ);
    if (!net() || target.empty())
        return false;
    // These rows live in their own store file, so they are kept in memory here and written only
    // after the project store has been replaced. A failure to fetch them leaves both files
    // untouched.
    std::vector<Json> props;
    if (!FetchKindRows(KIND_BIMPROP, props))
        return false;
    auto state = std::make_shared<std::wstring>();
    if (!awaitRequest(net()->GetDb3ExtractStatus(m_guid, businessStore, state)))
        return false;
    bool downloaded = false;
    // The extraction state picks the way: 3 rebuilds the store from single rows, -1 gives up with
    // an error text, 0 waits for the extraction before the file is downloaded, and any other value
    // downloads it at once.
    if (*state == L"3") {
        downloaded = downloadStoreRows(target);
    } else if (*state == L"-1") {
        setLastError(L"extract db3 error");
    } else {
        // A store still being extracted is fetched once the service is done with it.
        downloaded = (*state != L"0" || WaitStoreExtract(businessStore)) && downloadStoreFile(target);
    }
    // The chain stops at the first failure, so the mark is set only after the BIM property rows
    // are written, and resources are synced only for a complete store.
    const bool propsWritten = downloaded && WriteServerRows(KIND_BIMPROP, props) && markServerBimProps();
    return propsWritten && m_owner->QuickSyncResDir(L"/proj_" + m_guid.GetText() + L"/");
}

// Downloads to a separate staged name, so an interrupted transfer never touches the current store.
// The staged file is deleted here when the request fails; after that replaceStoreFile takes charge
// of it.
bool CZKDBDataStore::downloadStoreFile(const std::string& target)
{
    CreateProjDir();
    const std::string staged = utf8(UniqueSiblingPath(wide(target), L".db3"));
    if (!awaitRequest(net()->DownloadDb3File(m_guid, businessStore, wide(staged)))) {
        CZKTLFileTool::DeleteIfExsit(wide(staged));
        return false;
    }
    return replaceStoreFile(staged, target);
}

// Every kind is fetched before anything is written, and written into a copy
// of the store that replaces it only when all kinds are in.
bool CZKDBDataStore::downloadStoreRows(const std::string& target)
{
    std::vector<Json> comps, asses;
    Json proj;
    if (!isLoggedIn() || !FetchKindRows(KIND_COMP, comps) || !FetchKindRows(KIND_ASS, asses))
        return false;
    // Both a failed request and a server without the project row end the download, because the
    // staged store needs that row.
    if (const auto fetched = fetchServerRow(KIND_PROJ, m_guid, proj); !fetched || !fetched.value())
        return false;
    CreateProjDir();
    const std::string staged = utf8(UniqueSiblingPath(wide(target), L".db3"));
    // An existing store is copied first, so whatever the three writes don't touch is carried over.
    // With no existing store, the first write that opens the staged path creates it.
    const bool written = (!CZKTLFileTool::IsFileExist(wide(target)) || CZKTLFileTool::Copy(wide(target), wide(staged))) &&
                         writeServerRowsAt(staged, KIND_COMP, comps) && writeServerRowsAt(staged, KIND_ASS, asses) &&
                         writeServerRowAt(staged, KIND_PROJ, proj);
    if (!written) {
        CZKTLFileTool::DeleteIfExsit(wide(staged));
        return false;
    }
    return replaceStoreFile(staged, target);
}

namespace {

// The journal files beside a store file belong to it and go with it.
void deleteJournals(const std::string& storeFile)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        CZKTLFileTool::DeleteIfExsit(CZKTLStrTool::CvtUtf8ToWStr(storeFile + suffix));
}

}  // namespace

// Takes over the staged file: it ends up either renamed to the target or deleted. The caller must
// have closed its connections to it.
bool CZKDBDataStore::replaceStoreFile(const std::string& staged, const std::string& target) const
{
    std::wstring reason;
    const bool usable = IsUsableStoreFile(staged, utf8(m_guid.GetText()), reason);
    // Runs after the check, so side files left by the writes or by the check itself go too. They
    // would not follow the rename, as they are named after the staged file.
    deleteJournals(staged);
    if (!usable) {
        CZKTLFileTool::DeleteIfExsit(wide(staged));
        setLastError(reason);
        return false;
    }
    // Keeps this object's row writers out of the target while its journals are removed and the
    // file is exchanged.
    std::lock_guard<std::mutex> lock(m_rowMutex);
    // SQLite matches journals to a database by file name, so a journal left from the old store
    // could be replayed into the new one.
    deleteJournals(target);
    std::error_code error;
    std::filesystem::rename(staged, target, error);
    if (error) {
        CZKTLFileTool::DeleteIfExsit(wide(staged));
        setLastError(L"store file not replaced: " + wide(error.message()));
        return false;
    }
    return true;
}

// The project row is addressed by its GUID alone, every other kind by project, server kind and row
// GUID. An empty reply means the server has no such row and gives false; a failed request gives a
// failure. The row argument is assigned only when the result is true.
ZKSmartTool::Result<bool> CZKDBDataStore::fetchServerRow(int kind, const Guid& rowGuid, Json& row) const
{
    auto reply = std::make_shared<Json>();
    const auto request = kind == KIND_PROJ ? net()->GetJsonByProjId(rowGuid, reply)
                                           : net()->GetJsonByKindId(m_guid, GetServerKind(kind), rowGuid, reply);
    if (!awaitRequest(request))
        return Status::Failure("the row could not be fetched");
    if (reply->IsEmpty())
        return false;
    row = *reply;
    return true;
}

bool CZKDBDataStore::FetchRow(int kind, const Guid& rowGuid)
{
    const auto fetched = FetchRowIfAny(kind, rowGuid);
    return fetched && fetched.value();
}

// Keeps three outcomes apart: a failure, false for a row the server lacks, and true once the row
// is stored. FetchRow folds the first two into false. Storing goes through WriteServerRow, which
// replaces local content and clears the flag. Resources are refused because they are not handled
// as rows here.
ZKSmartTool::Result<bool> CZKDBDataStore::FetchRowIfAny(int kind, const Guid& rowGuid)
{
    if (!isLoggedIn() || !IsValidKind(kind) || kind == KIND_RES)
        return Status::Failure("no row of kind " + IntText(kind) + " can be fetched");
    Json row;
    const auto fetched = fetchServerRow(kind, rowGuid, row);
    if (!fetched || !fetched.value())
        return fetched;
    if (!WriteServerRow(kind, row))
        return Status::Failure("the fetched row could not be stored");
    return true;
}

// Replaces one kind's rows with the server's set, without asking for versions. SyncKind falls back
// to it when the store file or the table is missing.
bool CZKDBDataStore::DownloadKind(int kind)
{
    if (!isLoggedIn() || !IsValidKind(kind) || kind == KIND_RES)
        return false;
    if (kind == KIND_PROJ)
        return FetchRow(KIND_PROJ, m_guid);
    std::vector<Json> rows;
    if (!FetchKindRows(kind, rows))
        return false;
    // BIM properties skip the empty case below, because markServerBimProps creates the file and
    // table itself, even when no rows came.
    if (kind == KIND_BIMPROP)
        return WriteServerRows(kind, rows) && markServerBimProps();
    if (!rows.empty())
        return WriteServerRows(kind, rows);
    // A kind without rows on the service still gets its table, so the project reads it as empty.
    std::lock_guard<std::mutex> lock(m_rowMutex);
    CreateProjDir();
    DbTable db;
    return reported(openKindTable(db, StorePath(kind), kind, true));
}

// Records in the BIM store file itself that its rows are the service's whole set, so the knowledge
// survives a restart. Call it only after the rows are written, and without holding m_rowMutex.
bool CZKDBDataStore::markServerBimProps() const
{
    std::lock_guard<std::mutex> lock(m_rowMutex);
    CreateProjDir();
    DbTable db;
    return reported(openKindTable(db, StorePath(KIND_BIMPROP), KIND_BIMPROP, true)) &&
           reported(WriteUserVersion(db, serverBimPropsMark));
}

// A missing file, a failed connection or an unreadable version all count as no. A newly made
// SQLite database has user version 0, so it does not pass for a complete set until it is marked.
bool CZKDBDataStore::HoldsServerBimProps() const
{
    const std::string path = StorePath(KIND_BIMPROP);
    if (path.empty() || !CZKTLFileTool::IsFileExist(wide(path)))
        return false;
    DbTable db;
    if (!db.Connect(path, GetTableName(KIND_BIMPROP), false))
        return false;
    const auto version = ReadUserVersion(db);
    return version && version.value() == serverBimPropsMark;
}

// Asks the service for the kind's GUIDs, then fetches those rows in batches. Nothing is written to
// disk, so callers can collect several kinds before changing a store.
bool CZKDBDataStore::FetchKindRows(int kind, std::vector<Json>& rows)
{
    if (!net() || !IsValidKind(kind))
        return false;
    auto ids = std::make_shared<std::vector<Guid>>();
    if (!awaitRequest(net()->GetKindIdAryByProjId(m_guid, GetServerKind(kind), ids)))
        return false;
    return fetchRowBatches(kind, *ids, rows);
}

// Fetches in rounds of eight requests and starts the next round when the current one has finished.
// With 9200 GUIDs the rounds start at 0, 4000 and 8000; the last one sends 500, 500 and 200, which
// makes 19 requests in all. Rows are appended only if every request succeeded, in batch order and
// not in order of arrival.
bool CZKDBDataStore::fetchRowBatches(int kind, const std::vector<Guid>& ids, std::vector<Json>& rows) const
{
    std::vector<std::shared_ptr<Json>> batches;
    std::wstring errors;
    for (std::size_t first = 0; first < ids.size(); first += downloadBatchSize * batchesInFlight) {
        std::vector<pplx::task<std::wstring>> running;
        for (std::size_t start = first; start < ids.size() && start < first + downloadBatchSize * batchesInFlight;
             start += downloadBatchSize) {
            const auto end = ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), start + downloadBatchSize));
            // Each request fills its own document, so parallel replies don't share one. The shared
            // pointers keep their targets in place while the vector grows.
            batches.push_back(std::make_shared<Json>());
            running.push_back(net()->GetJsonByKindIdAry(
                m_guid, std::vector<Guid>(ids.begin() + static_cast<std::ptrdiff_t>(start), end),
                GetServerKind(kind), batches.back()));
        }
        // Every request of the round is awaited even after one has failed, and the failure texts
        // are joined into one message.
        for (auto& request : running) {
            const std::wstring text = AwaitText(request);
            if (!text.empty())
                errors += text + L"\r\n";
        }
    }
    if (!errors.empty()) {
        setLastError(errors);
        return false;
    }
    for (const auto& batch : batches) {
        const Json& elements = *batch;
        for (unsigned long long i = 0; i < elements.GetArySize(); ++i)
            rows.push_back(elements[i]);
    }
    return true;
}

bool CZKDBDataStore::WriteServerRow(int kind, const Json& row)
{
    return writeServerRowAt(StorePath(kind), kind, row);
}

bool CZKDBDataStore::WriteServerRows(int kind, const std::vector<Json>& rows)
{
    return writeServerRowsAt(StorePath(kind), kind, rows);
}

// Inserts or overwrites a single row at the given path, which may be a staged copy instead of the
// project's store. The server wins: an existing row loses its local content, and its flag becomes
// 0.
bool CZKDBDataStore::writeServerRowAt(const std::string& path, int kind, const Json& row) const
{
    const auto stored = StoredRowOf(row);
    if (!stored || kind == KIND_RES)
        return false;
    std::lock_guard<std::mutex> lock(m_rowMutex);
    CreateProjDir();
    DbTable db;
    if (!reported(openKindTable(db, path, kind, true)))
        return false;
    const std::string table = GetTableName(kind);
    // Two levels of result: the outer one says whether the query worked, the inner one whether the
    // row is there. The lock is already held, so no other writer of this object can change the
    // answer before the transaction.
    const auto exists = HasRow(db, table, "Guid", stored->guid);
    if (!exists)
        return reported(exists.status());
    return reported(InTransaction(db, [&] {
        if (!exists.value())
            return InsertRows(db, {*stored});
        return Run(db, "UPDATE " + table + " SET Info = ?, Ver = ?, Flag = 0 WHERE Guid = ?",
                   {stored->info, IntText(stored->ver), stored->guid});
    }));
}

// The former rows go in the same transaction as the new ones come in: a
// failed write leaves the table as it was.
bool CZKDBDataStore::writeServerRowsAt(const std::string& path, int kind, const std::vector<Json>& rows) const
{
    // An empty list succeeds without opening the file, so it neither clears nor creates the table.
    // DownloadKind creates the table itself for that reason.
    if (rows.empty())
        return true;
    if (kind == KIND_RES)
        return false;
    // All rows are converted before the file is opened, so one row without an id rejects the whole
    // set while the store is still untouched.
    std::vector<SStoredRow> stored;
    stored.reserve(rows.size());
    for (const auto& row : rows) {
        auto one = StoredRowOf(row);
        if (!one) {
            setLastError(L"server row without id");
            return false;
        }
        stored.push_back(std::move(*one));
    }
    std::lock_guard<std::mutex> lock(m_rowMutex);
    CreateProjDir();
    DbTable db;
    if (!reported(openKindTable(db, path, kind, true)))
        return false;
    const std::string table = GetTableName(kind);
    return reported(InTransaction(db, [&]() -> Status {
        if (Status cleared = Run(db, "DELETE FROM " + table); !cleared)
            return cleared;
        return InsertRows(db, stored);
    }));
}

// Sends the GUID and version of the local rows to the service and applies its verdicts. Inserts,
// updates and deletes are three separate transactions, so a failure in a later one leaves the
// earlier ones in place.
bool CZKDBDataStore::SyncKind(int kind)
{
    const std::string path = StorePath(kind);
    const std::string table = GetTableName(kind);
    if (path.empty() || kind == KIND_RES)
        return false;
    // The rows are copied out and the connection ends with this block, before the request and
    // before the steps below open their own.
    std::vector<SStoredRow> rows;
    {
        DbTable db;
        if (!CZKTLFileTool::IsFileExist(wide(path)) || !db.Connect(path, table, false))
            return DownloadKind(kind);
        const auto listed = IsTableListed(db, table);
        if (!listed)
            return reported(listed.status());
        if (!listed.value())
            return DownloadKind(kind);
        if (!reported(SelectRows(db, table, "", {}, rows)))
            return false;
    }
    std::vector<CZKDBNetAccess::VersionPair> versions;
    versions.reserve(rows.size());
    for (const auto& row : rows)
        versions.emplace_back(guidOf(wide(row.guid)), row.ver);
    auto reply = std::make_shared<Json>();
    if (!awaitRequest(net()->GetCompareJsonByKindIdAry(m_guid, GetServerKind(kind), versions, reply)))
        return false;
    const SVerdicts verdicts = SplitVerdicts(*reply);
    // The BIM store is marked only after all three steps succeeded, since only then do its rows
    // match the service's set.
    return InsertServerRows(kind, verdicts.inserts) && UpdateServerRows(kind, verdicts.updates) &&
           DeleteRemovedRows(kind, verdicts.deletes) && (kind != KIND_BIMPROP || markServerBimProps());
}

bool CZKDBDataStore::fetchRowsByIds(int kind, const std::vector<std::wstring>& ids, std::vector<Json>& rows) const
{
    std::vector<Guid> guids;
    guids.reserve(ids.size());
    for (const auto& id : ids)
        guids.push_back(guidOf(id));
    return fetchRowBatches(kind, guids, rows);
}

// The work runs with m_rowMutex held and must use the connection it is given; calling a method
// that locks would deadlock. A failure it returns is reported to the owner. The table is not
// created here.
bool CZKDBDataStore::inKindTransaction(int kind, const std::function<Status(DbTable&)>& work)
{
    std::lock_guard<std::mutex> lock(m_rowMutex);
    DbTable db;
    if (!reported(openKindTable(db, StorePath(kind), kind, false)))
        return false;
    return reported(InTransaction(db, [&] { return work(db); }));
}

// Fetches first and takes the lock afterwards, so local writers are not blocked during the
// download. One row without an id fails the whole insert.
bool CZKDBDataStore::InsertServerRows(int kind, const std::vector<std::wstring>& ids)
{
    if (ids.empty())
        return true;
    std::vector<Json> reply;
    if (!fetchRowsByIds(kind, ids, reply))
        return false;
    return inKindTransaction(kind, [&](DbTable& db) -> Status {
        std::vector<SStoredRow> stored;
        for (const Json& row : reply) {
            auto one = StoredRowOf(row);
            if (!one)
                return Status::Failure("server row without id");
            stored.push_back(std::move(*one));
        }
        return InsertRows(db, stored);
    });
}

// Rows with local changes keep their content and flag and take only the
// server's version.
bool CZKDBDataStore::UpdateServerRows(int kind, const std::vector<std::wstring>& ids)
{
    if (ids.empty())
        return true;
    std::vector<Json> reply;
    if (!fetchRowsByIds(kind, ids, reply))
        return false;
    const std::string table = GetTableName(kind);
    return inKindTransaction(kind, [&](DbTable& db) -> Status {
        for (const Json& row : reply) {
            const auto stored = StoredRowOf(row);
            if (!stored)
                return Status::Failure("server row without id");
            // The result holds an optional flag: a failed query, a row that is not there and the
            // flag itself are three different cases. A missing row fails the whole update.
            const auto flag = ReadFlag(db, table, stored->guid);
            if (!flag)
                return flag.status();
            if (!flag.value())
                return Status::Failure("row " + stored->guid + " is not in the store");
            // For example, a row with flag 2 at version 4 that the server has at 6 becomes version
            // 6, still flag 2 with its local text. A clean row takes text and version, and its
            // flag is already 0.
            Status written =
                *flag.value() == FLAG_CLEAN
                    ? Run(db, "UPDATE " + table + " SET Info = ?, Ver = ? WHERE Guid = ?",
                          {stored->info, IntText(stored->ver), stored->guid})
                    : Run(db, "UPDATE " + table + " SET Ver = ? WHERE Guid = ?", {IntText(stored->ver), stored->guid});
            if (!written)
                return written;
        }
        return Status();
    });
}

// Rows created locally and never uploaded stay.
bool CZKDBDataStore::DeleteRemovedRows(int kind, const std::vector<std::wstring>& ids)
{
    if (ids.empty())
        return true;
    const std::string table = GetTableName(kind);
    return inKindTransaction(kind, [&](DbTable& db) -> Status {
        for (const auto& id : ids) {
            const std::string guid = utf8(id);
            const auto flag = ReadFlag(db, table, guid);
            if (!flag)
                return flag.status();
            if (!flag.value())
                return Status::Failure("row " + guid + " is not in the store");
            // The service doesn't know a row that was only created here, so its verdict does not
            // count for it. Rows with any other flag are deleted, including changed ones along
            // with their local changes.
            if (*flag.value() != FLAG_CREATED)
                if (Status removed = Run(db, "DELETE FROM " + table + " WHERE Guid = ?", {guid}); !removed)
                    return removed;
        }
        return Status();
    });
}

}  // namespace ZKSmartDB
