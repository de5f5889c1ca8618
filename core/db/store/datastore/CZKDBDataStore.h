#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <pplx/pplxtasks.h>

#include "core/db/store/datastore/CZKDBStoreKinds.h"
#include "core/db/store/datastore/CZKDBUploadStatus.h"
#include "core/db/store/datastore/SZKDBChangeSet.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/Status.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDatabase {
class CZKTLDbTable;
}

namespace ZKSmartDB {

class CZKDBNetAccess;
class IZKDBDataStoreOwner;

// Row flags: in step with the server, or changed locally and not yet uploaded.
enum EZKDBRowFlag
{
    FLAG_CLEAN = 0,
    FLAG_CREATED = 1,
    FLAG_CHANGED = 2,
    FLAG_REMOVED = 3,
};

// Version states of a local project against the server's.
enum EZKDBVersionState
{
    VER_UNKNOWN = 0,
    VER_EQUAL = 1,
    VER_LOCAL_CHANGED = 2,
    VER_SERVER_NEWER = 3,
    VER_BOTH_CHANGED = 4,
};

// Waits of the uploads; the defaults are the service's rhythm.
struct SZKDBStoreTimings
{
    std::chrono::milliseconds heartbeat{20000};
    std::chrono::milliseconds extractPoll{20000};
    // 90 polls of 20 s: the client's request time-out of 30 minutes.
    int maxExtractPolls = 90;
};

// The local data store of one project: the sqlite store files "projdata.db3"
// and "bimpropdata.db3" in the project folder "<root>/proj_<guid>/", their
// versioned rows with change flags, and their upload to and download from the
// cloud project service.
//
// Every operation opens the store files it needs and closes them before it
// returns; no connection is kept. Every GUID, path and document reaches sqlite
// as a bound value. A failure leaves its reason in the owner's last-error
// text: the text of a cloud request, or the local store's reason. A project GUID that is not GUID text gives no project
// folder: every operation that would touch the disk fails.
class CZKDBDataStore
{
public:
    using Guid = ZKSmartFormat::SZKFTGuid;
    using Json = ZKSmartTool::CZKTLJson;
    using RowChangeMap = SZKDBChangeSet::RowChangeMap;
    using ResChangeMap = SZKDBChangeSet::ResChangeMap;

    CZKDBDataStore();
    ~CZKDBDataStore();
    CZKDBDataStore(const CZKDBDataStore&) = delete;
    CZKDBDataStore& operator=(const CZKDBDataStore&) = delete;

    // Takes the owner and its GUID, then fills the tables of names and texts.
    void Init(IZKDBDataStoreOwner* owner);
    void InitCreateSql();
    void InitTableNames();
    void InitServerKinds();
    void SetTimings(const SZKDBStoreTimings& timings);

    static bool IsValidKind(int kind);
    static std::string MakeRowTableSql(const std::string& tableName);
    const Guid& GetGuid() const { return m_guid; }
    std::string GetTableName(int kind) const;
    std::wstring GetServerKind(int kind) const;

    // Folder and files. Paths are UTF-8; empty for an invalid kind or GUID.
    std::wstring GetProjDir() const;
    std::string StorePath(int kind) const;
    bool TableExists(const std::string& storePath, const std::string& tableName) const;
    bool RowExists(const std::string& storePath, const std::string& tableName, const std::string& column,
                   const std::string& value) const;
    void CreateProjDir() const;
    void DeleteLocal() const;
    // Whether the store files on disk are sound: each one present is an
    // sqlite database that passes its integrity check. The reason of a damaged
    // one goes to the owner's last-error text.
    bool CheckLocalFiles() const;
    // Removes the super-journals a commit across the store files left when it
    // was killed; returns their file names. Nothing is removed while another
    // connection writes to a store.
    std::vector<std::string> RemoveStaleSuperJournals() const;

    // Readers; rows with flag 3 are left out unless said otherwise.
    bool ReadRow(int kind, const Guid& rowGuid, Json& doc) const;
    // In no particular order.
    bool ReadRowAry(int kind, std::vector<Json>& docs) const;
    // The stored text of the same rows, unparsed, in the order ReadRowAry gives them.
    bool ReadRowTextAry(int kind, std::vector<std::string>& texts) const;
    // A stored row's text as the readers parse it (null when it does not parse).
    static Json ParseRowText(const std::string& text);
    std::wstring ReadProjType(std::wstring& type) const;
    bool ReadAssignProjSet(std::set<Guid>& guids) const;
    // Removed rows count too.
    bool ReadSubProjGuidSet(std::set<Guid>& guids) const;
    bool ReadRelProjGuidSet(std::set<Guid>& guids) const;

    // Local writers. A change set is written whole or not at all, across
    // both store files.
    bool WriteChange(const SZKDBChangeSet& change);
    bool MarkProjRowChanged();
    bool WriteRows(int kind, const RowChangeMap& changes);
    bool WriteResRows(const ResChangeMap& changes);
    static void StripServerKeys(Json& row);

    // Uploads: incremental (flagged rows and the resource journal), full
    // (server data replaced by every live row and resource file) and
    // whole-store (the store files themselves). A row is marked clean only
    // with the version the server confirmed for it.
    bool UploadChange();
    bool UploadAll();
    bool UploadStore();
    std::wstring GetUploadStatus() const;

    // Download and version comparison.
    bool CompareVersion(int& state);
    // Replaces the local store file by the server's only once the new one
    // is complete and readable; a failed download leaves the old one.
    bool DownloadStore();
    bool SyncFromServer();
    bool WaitStoreExtract(const std::wstring& storeKind);
    bool FetchRow(int kind, const Guid& rowGuid);
    // The same, telling a server without the row (false) from a fetch that
    // failed (a failure, its reason also in the owner's last-error text).
    ZKSmartTool::Result<bool> FetchRowIfAny(int kind, const Guid& rowGuid);
    bool DownloadKind(int kind);
    bool FetchKindRows(int kind, std::vector<Json>& rows);
    bool WriteServerRow(int kind, const Json& row);
    // Replaces every row of the kind's table in one transaction.
    bool WriteServerRows(int kind, const std::vector<Json>& rows);
    bool SyncKind(int kind);
    // The BIM property rows came down whole from the service (downloaded or
    // synced), so a component without a row here has none there either.
    bool HoldsServerBimProps() const;
    bool InsertServerRows(int kind, const std::vector<std::wstring>& ids);
    bool UpdateServerRows(int kind, const std::vector<std::wstring>& ids);
    bool DeleteRemovedRows(int kind, const std::vector<std::wstring>& ids);

private:
    using DbTable = ZKSmartDatabase::CZKTLDbTable;
    using Status = ZKSmartTool::Status;
    using VersionMap = std::map<std::string, int>;

    // One kind's upload: the versions the server gave its sent rows, and the
    // GUIDs of its removed rows.
    struct SBatchContext
    {
        explicit SBatchContext(int batchKind) : kind(batchKind) {}

        int kind;
        VersionMap versions;
        std::vector<std::string> removed;
    };

    std::string storePathIn(const std::wstring& projDir, int kind) const;
    // Opens the kind's table in the file; with create, makes file and table.
    Status openKindTable(DbTable& db, const std::string& path, int kind, bool create) const;
    // Makes the kind's table of the open store the connection's table; with
    // create, makes the table when it is missing. The schema is "main" or the
    // name a store file is attached as.
    Status useKindTable(DbTable& db, int kind, bool create, const std::string& schema = "main") const;
    // The first use of a store file by this store runs its integrity check; a
    // file that fails it is refused, with the reason, at every use.
    Status checkSound(DbTable& db, const std::string& path, const std::string& schema) const;
    // Attaches the BIM property store, made when missing, to the connection.
    Status attachBimStore(DbTable& db) const;
    // Local writers on an open store, inside the caller's transaction.
    Status markProjRowChangedIn(DbTable& db) const;
    Status writeRowsIn(DbTable& db, int kind, const RowChangeMap& changes, const std::string& schema = "main") const;
    Status writeResRowsIn(DbTable& db, const ResChangeMap& changes) const;
    // Opens the kind's table in the project's store for an upload step; false
    // when there is nothing to do: no BIM store file, or no such table.
    ZKSmartTool::Result<bool> openStoredKindTable(DbTable& db, int kind) const;
    // The failure's reason goes to the owner's last-error text; true on success.
    bool reported(const Status& status) const;
    CZKDBNetAccess* net() const;
    bool isLoggedIn() const;
    // Waits for a request; a failure text goes to the owner's last-error text.
    bool awaitRequest(pplx::task<std::wstring> request) const;
    void setLastError(const std::wstring& text) const;

    // Upload frame and steps.
    void SetUploadStatus(const std::wstring& status);
    void RunHeartbeat(const std::wstring& projType);
    template <typename Steps>
    bool RunWithHeartbeat(Steps steps);
    // The kinds in upload order: the project row's kind, the other row kinds
    // each followed by its write-back, the resources, and the project row's
    // write-back last.
    template <typename SendKind, typename SendResources>
    bool uploadKinds(SendKind sendKind, SendResources sendResources, bool removeFlagged);
    bool UploadKindChange(SBatchContext& context);
    // Flagged rows as upload batches; removed rows by GUID.
    bool CollectKindChange(int kind, std::vector<Json>& created, std::vector<Json>& changed,
                           std::vector<std::string>& removed) const;
    bool CollectRowsByFlag(DbTable& db, int kind, int flag, std::vector<Json>& batches) const;
    bool UploadKindList(SBatchContext& context, int operation, const std::vector<Json>& batches);
    bool UploadKindBatch(SBatchContext& context, int operation, const Json& batch);
    bool ForceUploadBatch(SBatchContext& context, const Json& batch);
    bool takeBatchReply(SBatchContext& context, const Json& batch, const Json& reply);
    bool writeBackKind(const SBatchContext& context, bool removeFlagged);
    bool UploadResRows();
    bool DeleteServerProj();
    bool MarkLiveRowsUnsent();
    bool ForceUploadKind(SBatchContext& context);
    bool CollectLiveRows(int kind, std::vector<Json>& batches) const;
    bool UploadAllRes();
    static void DropTileFolders(std::vector<std::wstring>& folders);
    std::wstring resPathOf(const std::wstring& file) const;
    bool uploadFiles(const std::vector<std::wstring>& files, bool quick);
    bool PrepareStoreUpload(const std::string& source, const std::string& copy, bool isBimStore) const;
    bool ResetKindFlags(const std::string& path, int kind) const;
    bool dropResJournal(const std::string& path, bool vacuum) const;
    bool MarkStoreUploaded();
    bool UploadStoreFile(const std::wstring& storeKind, const std::string& path);

    // Download steps.
    // True with the row, false when the server has none.
    ZKSmartTool::Result<bool> fetchServerRow(int kind, const Guid& rowGuid, Json& row) const;
    bool downloadStoreFile(const std::string& target);
    bool downloadStoreRows(const std::string& target);
    bool replaceStoreFile(const std::string& staged, const std::string& target) const;
    bool writeServerRowAt(const std::string& path, int kind, const Json& row) const;
    bool writeServerRowsAt(const std::string& path, int kind, const std::vector<Json>& rows) const;
    // The rows of the GUIDs, in batches of which several are in flight at once.
    bool fetchRowBatches(int kind, const std::vector<Guid>& ids, std::vector<Json>& rows) const;
    bool fetchRowsByIds(int kind, const std::vector<std::wstring>& ids, std::vector<Json>& rows) const;
    // Makes the BIM store with its table when missing and marks its rows as the service's whole set.
    bool markServerBimProps() const;
    // Runs the work in one transaction on the kind's table of the project's
    // store, under the row lock; a failure's reason goes to the owner.
    bool inKindTransaction(int kind, const std::function<ZKSmartTool::Status(DbTable&)>& work);

    IZKDBDataStoreOwner* m_owner = nullptr;
    Guid m_guid;
    mutable std::mutex m_rowMutex;
    mutable std::mutex m_soundMutex;
    mutable std::set<std::string> m_soundFiles;
    CZKDBStoreKinds m_kinds;
    CZKDBUploadStatus m_uploadStatus;
    SZKDBStoreTimings m_timings;
};

}  // namespace ZKSmartDB
