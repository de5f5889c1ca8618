#include "core/db/store/datastore/CZKDBDataStore.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "core/db/store/datastore/IZKDBDataStoreOwner.h"
#include "core/db/store/datastore/SZKDBResChange.h"
#include "core/db/store/datastore/detail/RequestWait.h"
#include "core/db/store/datastore/detail/StoreSql.h"
#include "core/db/store/datastore/detail/StoreText.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/db/store/transfer/FileFetch.h"
#include "core/tool/util/CZKTLDbTable.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/JsonUtf8Text.h"

// Incremental, full and whole-store upload of the project store, each with
// the heartbeat that reports the upload status to the service.
//
// The project row is marked clean last, once every other step of the upload
// succeeded: the version comparison before the next upload goes by that row
// alone, so a row left flagged anywhere keeps the project flagged too.
namespace ZKSmartDB {

using namespace detail;
using ZKSmartTool::MemberUtf8;

namespace {

constexpr std::size_t uploadBatchSize = 500;
constexpr const wchar_t* bimStore = L"BIM_PROPERTIES";
constexpr const wchar_t* statusRunning = L"0";
constexpr const wchar_t* statusDone = L"1";
constexpr const wchar_t* statusFailed = L"-1";
constexpr const wchar_t* storeExtension = L".db3";
constexpr int rowKinds[] = {KIND_PROJ, KIND_COMP, KIND_BIMPROP, KIND_ASS};

bool isStoreFile(const std::wstring& path) { return CZKTLFileTool::GetExtName(path) == storeExtension; }

// The stored rows as the upload sends them, each with its version, appended
// in batches of uploadBatchSize; every document is parsed in its place in its batch.
void appendUploadBatches(const std::vector<SStoredRow>& rows, std::vector<ZKSmartTool::CZKTLJson>& batches)
{
    batches.reserve(batches.size() + rows.size() / uploadBatchSize + 1);
    for (const auto& row : rows) {
        if (batches.empty() || batches.back().GetArySize() == uploadBatchSize)
            batches.emplace_back();
        ZKSmartTool::CZKTLJson doc = batches.back().AryPushBack();
        ZKSmartTool::ParseUtf8(row.info, doc);
        doc[L"version"] = row.ver;
    }
}

}  // namespace

std::wstring CZKDBDataStore::GetUploadStatus() const
{
    return m_uploadStatus.Get();
}

void CZKDBDataStore::SetUploadStatus(const std::wstring& status)
{
    m_uploadStatus.Set(status);
}

// Posts "0" now and after every wait while the upload runs, and the final
// status as soon as it is set. A failed post ends the heartbeat, not the upload.
void CZKDBDataStore::RunHeartbeat(const std::wstring& projType)
{
    std::wstring status = GetUploadStatus();
    std::wstring reply = AwaitText(net()->PostHeartbeat(m_guid, projType, status));
    while (reply.empty() && status == statusRunning) {
        status = m_uploadStatus.WaitWhile(statusRunning, m_timings.heartbeat);
        reply = AwaitText(net()->PostHeartbeat(m_guid, projType, status));
    }
}

template <typename Steps>
bool CZKDBDataStore::RunWithHeartbeat(Steps steps)
{
    std::wstring projType;
    ReadProjType(projType);
    SetUploadStatus(statusRunning);
    std::thread heartbeat([this, projType] { RunHeartbeat(projType); });
    const bool uploaded = steps();
    SetUploadStatus(uploaded ? statusDone : statusFailed);
    heartbeat.join();
    return uploaded;
}

template <typename SendKind, typename SendResources>
bool CZKDBDataStore::uploadKinds(SendKind sendKind, SendResources sendResources, bool removeFlagged)
{
    SBatchContext project{KIND_PROJ};
    if (!sendKind(project))
        return false;
    for (const int kind : {KIND_COMP, KIND_BIMPROP, KIND_ASS}) {
        SBatchContext context{kind};
        if (!sendKind(context) || !writeBackKind(context, removeFlagged))
            return false;
    }
    return sendResources() && writeBackKind(project, removeFlagged);
}

bool CZKDBDataStore::UploadChange()
{
    int state = VER_UNKNOWN;
    if (!net() || !CompareVersion(state))
        return false;
    if (state == VER_EQUAL)
        return true;
    return RunWithHeartbeat([this] {
        return uploadKinds([this](SBatchContext& context) { return UploadKindChange(context); },
                           [this] { return UploadResRows(); }, false);
    });
}

bool CZKDBDataStore::UploadKindChange(SBatchContext& context)
{
    std::vector<Json> created, changed;
    if (!CollectKindChange(context.kind, created, changed, context.removed))
        return false;
    if (created.empty() && changed.empty() && context.removed.empty())
        return true;
    if (!UploadKindList(context, ROW_CREATED, created) || !UploadKindList(context, ROW_CHANGED, changed))
        return false;
    if (context.removed.empty())
        return true;
    if (context.kind == KIND_PROJ) {
        ZKSmartFormat::SZKFTGuid removedProj;
        removedProj.SetText(wide(context.removed.front()));
        return awaitRequest(net()->DeleteByProjId(removedProj));
    }
    std::vector<ZKSmartFormat::SZKFTGuid> removedRows;
    for (const auto& id : context.removed) {
        removedRows.emplace_back();
        removedRows.back().SetText(wide(id));
    }
    return awaitRequest(net()->DeleteByKindIdAry(m_guid, removedRows, GetServerKind(context.kind)));
}

// A kind without its store file or table has nothing to send.
bool CZKDBDataStore::CollectKindChange(int kind, std::vector<Json>& created, std::vector<Json>& changed,
                                       std::vector<std::string>& removed) const
{
    DbTable db;
    const auto stored = openStoredKindTable(db, kind);
    if (!stored || !stored.value())
        return reported(stored.status());
    std::vector<SStoredRow> rows;
    if (!CollectRowsByFlag(db, kind, FLAG_CREATED, created) || !CollectRowsByFlag(db, kind, FLAG_CHANGED, changed) ||
        !reported(SelectRows(db, GetTableName(kind), "Flag = 3", {}, rows)))
        return false;
    for (const auto& row : rows)
        removed.push_back(row.guid);
    return true;
}

bool CZKDBDataStore::CollectRowsByFlag(DbTable& db, int kind, int flag, std::vector<Json>& batches) const
{
    std::vector<SStoredRow> rows;
    if (!reported(SelectRows(db, GetTableName(kind), "Flag = ?", {IntText(flag)}, rows)))
        return false;
    appendUploadBatches(rows, batches);
    return true;
}

bool CZKDBDataStore::UploadKindList(SBatchContext& context, int operation, const std::vector<Json>& batches)
{
    for (const auto& batch : batches) {
        if (!UploadKindBatch(context, operation, batch))
            return false;
    }
    return true;
}

bool CZKDBDataStore::UploadKindBatch(SBatchContext& context, int operation, const Json& batch)
{
    auto reply = std::make_shared<Json>();
    const std::wstring kind = GetServerKind(context.kind);
    auto request = operation == ROW_CREATED ? net()->BatchInsertKind(batch, kind, reply)
                                            : net()->BatchUpdateKind(batch, kind, reply);
    return awaitRequest(request) && takeBatchReply(context, batch, *reply);
}

bool CZKDBDataStore::ForceUploadBatch(SBatchContext& context, const Json& batch)
{
    auto reply = std::make_shared<Json>();
    return awaitRequest(net()->ForceInsertKind(batch, GetServerKind(context.kind), reply)) &&
           takeBatchReply(context, batch, *reply);
}

// Only rows of the batch take a version: an id the reply names but the batch
// did not hold is not marked clean, and a batch row the reply leaves out
// fails the batch.
bool CZKDBDataStore::takeBatchReply(SBatchContext& context, const Json& batch, const Json& reply)
{
    std::set<std::string> unconfirmed;
    for (unsigned long long i = 0; i < batch.GetArySize(); ++i)
        unconfirmed.insert(MemberUtf8(batch[i], "id"));
    const Json& stored = reply;
    for (unsigned long long i = 0; i < stored.GetArySize(); ++i) {
        const Json element = stored[i];
        const std::string id = MemberUtf8(element, "id");
        if (unconfirmed.erase(id) == 0 || !element[L"version"].IsInt())
            continue;
        context.versions[id] = element[L"version"].AsInt();
        if (context.kind == KIND_PROJ && element[L"history"].IsNumber() && m_owner)
            m_owner->SetHistory(static_cast<long long>(element[L"history"]));
    }
    if (unconfirmed.empty())
        return true;
    setLastError(L"rows not confirmed by the server: " + wide(*unconfirmed.begin()));
    return false;
}

// Sets the confirmed versions with flag 0 and deletes the removed rows, in one
// transaction; with removeFlagged every row still flagged removed goes too.
bool CZKDBDataStore::writeBackKind(const SBatchContext& context, bool removeFlagged)
{
    if (context.versions.empty() && context.removed.empty() && !removeFlagged)
        return true;
    DbTable db;
    const auto stored = openStoredKindTable(db, context.kind);
    if (!stored || !stored.value())
        return reported(stored.status());
    const std::string table = GetTableName(context.kind);
    return reported(InTransaction(db, [&]() -> Status {
        Status done = RunForEach(db, "UPDATE " + table + " SET Ver = ?, Flag = 0 WHERE Guid = ?", context.versions,
                                 [](const auto& confirmed) {
                                     return std::vector<std::string>{IntText(confirmed.second), confirmed.first};
                                 });
        if (done)
            done = RunForEach(db, "DELETE FROM " + table + " WHERE Guid = ?", context.removed,
                              [](const std::string& guid) { return std::vector<std::string>{guid}; });
        if (!done)
            return done;
        return removeFlagged ? Run(db, "DELETE FROM " + table + " WHERE Flag = 3") : Status();
    }));
}

bool CZKDBDataStore::UploadResRows()
{
    DbTable db;
    const auto stored = openStoredKindTable(db, KIND_RES);
    if (!stored || !stored.value())
        return reported(stored.status());
    db.ClearTableFields();
    db.AddTableField("Flag", ZKSmartDatabase::IZKTLDbField::FIELD_INT);
    db.AddTableField("Md5", ZKSmartDatabase::IZKTLDbField::FIELD_STR);
    db.AddTableField("Path", ZKSmartDatabase::IZKTLDbField::FIELD_STR);
    if (!db.OpenRows("SELECT Flag, Md5, Path FROM zkdb_res ORDER BY rowid"))
        return reported(db.LastStatus());
    SZKDBResChange change;
    std::vector<std::pair<std::wstring, std::wstring>> deletions;
    while (db.NextRow()) {
        const std::wstring path = wide(db.GetStringField("Path"));
        const std::wstring md5 = wide(db.GetStringField("Md5"));
        if (db.GetIntField("Flag") == FLAG_CREATED)
            change.RecordUpload(path, md5);
        else if (db.GetIntField("Flag") == FLAG_REMOVED)
            deletions.emplace_back(path, md5);
    }
    const Status read = db.LastStatus();
    db.CloseRows();
    if (!reported(read))
        return false;
    for (const auto& [path, md5] : deletions)
        change.RecordDelete(path, md5);
    if (!m_owner->UploadResChange(change, false))
        return false;
    return reported(Run(db, "DELETE FROM zkdb_res"));
}

bool CZKDBDataStore::DeleteServerProj() { return awaitRequest(net()->DeleteAllByProjIds({m_guid})); }

// Before the server's copy is deleted, every clean row becomes changed: a
// full upload that stops half way leaves the rows it did not send flagged,
// and the next upload sends them. Without its store file the upload stops
// here, before the server's copy goes.
bool CZKDBDataStore::MarkLiveRowsUnsent()
{
    for (const int kind : rowKinds) {
        DbTable db;
        const auto stored = openStoredKindTable(db, kind);
        if (!stored)
            return reported(stored.status());
        if (stored.value() && !reported(Run(db, "UPDATE " + GetTableName(kind) + " SET Flag = 2 WHERE Flag = 0")))
            return false;
    }
    return true;
}

bool CZKDBDataStore::UploadAll()
{
    if (!net() || GetProjDir().empty())
        return false;
    return RunWithHeartbeat([this] {
        return MarkLiveRowsUnsent() && DeleteServerProj() &&
               uploadKinds([this](SBatchContext& context) { return ForceUploadKind(context); },
                           [this] { return UploadAllRes(); }, true);
    });
}

bool CZKDBDataStore::ForceUploadKind(SBatchContext& context)
{
    std::vector<Json> batches;
    if (!CollectLiveRows(context.kind, batches))
        return false;
    for (const auto& batch : batches) {
        if (!ForceUploadBatch(context, batch))
            return false;
    }
    return true;
}

bool CZKDBDataStore::CollectLiveRows(int kind, std::vector<Json>& batches) const
{
    DbTable db;
    const auto stored = openStoredKindTable(db, kind);
    if (!stored || !stored.value())
        return reported(stored.status());
    std::vector<SStoredRow> rows;
    if (!reported(SelectRows(db, GetTableName(kind), "Flag <> 3", {}, rows)))
        return false;
    appendUploadBatches(rows, batches);
    return true;
}

void CZKDBDataStore::DropTileFolders(std::vector<std::wstring>& folders)
{
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [](const std::wstring& name) {
                                     return name == L"i3s" || name == L"tiles" || name == L"tileset";
                                 }),
                  folders.end());
}

// Resource path of a file in the project folder: "/proj_<guid>/" and the
// rest of the file's path, in its own case.
std::wstring CZKDBDataStore::resPathOf(const std::wstring& file) const
{
    const std::wstring dir = GetProjDir();
    return L"/proj_" + m_guid.GetText() + L"/" + file.substr(std::min(dir.size(), file.size()));
}

bool CZKDBDataStore::uploadFiles(const std::vector<std::wstring>& files, bool quick)
{
    SZKDBResChange change;
    for (const auto& file : files)
        change.RecordUpload(resPathOf(file), CZKTLStrTool::CalcFileMd5(file));
    return m_owner->UploadResChange(change, quick);
}

// Files directly in the project folder and in its sub-folders but the tile
// folders; the store files are no resources.
bool CZKDBDataStore::UploadAllRes()
{
    const std::wstring dir = GetProjDir();
    std::vector<std::wstring> folders;
    CZKTLFileTool::GetFolderAryByDir(dir, folders);
    DropTileFolders(folders);
    std::vector<std::wstring> files;
    CZKTLFileTool::GetFileAryByDir(dir, L"*.*", files, false);
    files.erase(std::remove_if(files.begin(), files.end(), isStoreFile), files.end());
    for (const auto& folder : folders)
        CZKTLFileTool::GetFileAryByDir(dir + folder + L"/", L"*.*", files, true);
    if (!uploadFiles(files, false))
        return false;
    DbTable db;
    const auto stored = openStoredKindTable(db, KIND_RES);
    if (!stored || !stored.value())
        return reported(stored.status());
    return reported(Run(db, "DELETE FROM zkdb_res"));
}

bool CZKDBDataStore::ResetKindFlags(const std::string& path, int kind) const
{
    DbTable db;
    const std::string table = GetTableName(kind);
    if (!db.Connect(path, table, false))
        return reported(db.LastStatus());
    const auto listed = IsTableListed(db, table);
    if (!listed || !listed.value())
        return reported(listed.status());
    return reported(InTransaction(db, [&]() -> Status {
        if (Status removed = Run(db, "DELETE FROM " + table + " WHERE Flag = 3"); !removed)
            return removed;
        return Run(db, "UPDATE " + table + " SET Flag = 0");
    }));
}

bool CZKDBDataStore::dropResJournal(const std::string& path, bool vacuum) const
{
    DbTable db;
    if (!db.Connect(path, resTable, false))
        return reported(db.LastStatus());
    const auto listed = IsTableListed(db, resTable);
    if (!listed)
        return reported(listed.status());
    if (listed.value() && !reported(Run(db, "DROP TABLE zkdb_res")))
        return false;
    return !vacuum || reported(Run(db, "VACUUM"));
}

// The copy that goes up: every row clean, removed rows gone, no resource journal.
bool CZKDBDataStore::PrepareStoreUpload(const std::string& source, const std::string& copy, bool isBimStore) const
{
    if (!CZKTLFileTool::Copy(wide(source), wide(copy)))
        return false;
    const std::vector<int> kinds = isBimStore ? std::vector<int>{KIND_BIMPROP}
                                              : std::vector<int>{KIND_PROJ, KIND_COMP, KIND_ASS};
    for (const int kind : kinds) {
        if (!ResetKindFlags(copy, kind))
            return false;
    }
    return isBimStore || dropResJournal(copy, true);
}

// After the service confirmed the store: the local rows are in step with it.
bool CZKDBDataStore::MarkStoreUploaded()
{
    for (const int kind : rowKinds) {
        const std::string path = StorePath(kind);
        if (CZKTLFileTool::IsFileExist(wide(path)) && !ResetKindFlags(path, kind))
            return false;
    }
    return dropResJournal(StorePath(KIND_RES), false);
}

bool CZKDBDataStore::UploadStoreFile(const std::wstring& storeKind, const std::string& path)
{
    return awaitRequest(net()->UploadDb3File(m_guid, storeKind, wide(path)));
}

// The local store keeps its flags until the service has extracted what went
// up: a whole-store upload that fails leaves every local change to send again.
bool CZKDBDataStore::UploadStore()
{
    int state = VER_UNKNOWN;
    if (!net() || !CompareVersion(state))
        return false;
    if (state == VER_EQUAL)
        return true;
    struct SStoreUpload
    {
        const wchar_t* word;
        std::string copy;
    };
    std::vector<SStoreUpload> stores;
    bool prepared = true;
    for (const int kind : {KIND_PROJ, KIND_BIMPROP}) {
        const std::string path = StorePath(kind);
        if (!CZKTLFileTool::IsFileExist(wide(path)))
            continue;
        stores.push_back({kind == KIND_PROJ ? businessStore : bimStore,
                          utf8(UniqueSiblingPath(wide(path), storeExtension))});
        prepared = prepared && PrepareStoreUpload(path, stores.back().copy, kind == KIND_BIMPROP);
    }
    const bool uploaded = prepared && RunWithHeartbeat([&] {
        if (!DeleteServerProj())
            return false;
        for (const auto& store : stores) {
            if (!UploadStoreFile(store.word, store.copy))
                return false;
        }
        // The service knows the project once its stores are extracted; the
        // files, and the project size posted after them, come then.
        for (const auto& store : stores) {
            if (!WaitStoreExtract(store.word))
                return false;
        }
        std::vector<std::wstring> files;
        CZKTLFileTool::GetFileAryByDir(GetProjDir(), L"*.*", files, true);
        files.erase(std::remove_if(files.begin(), files.end(), isStoreFile), files.end());
        if (!uploadFiles(files, true))
            return false;
        return MarkStoreUploaded();
    });
    for (const auto& store : stores)
        CZKTLFileTool::DeleteIfExsit(wide(store.copy));
    return uploaded;
}

bool CZKDBDataStore::WaitStoreExtract(const std::wstring& storeKind)
{
    if (!net())
        return false;
    for (int poll = 1;; ++poll) {
        auto state = std::make_shared<std::wstring>();
        if (!awaitRequest(net()->GetDb3ExtractStatus(m_guid, storeKind, state)))
            return false;
        if (*state == L"1")
            return true;
        if (*state != L"0") {
            setLastError(L"extract db3 error");
            return false;
        }
        if (poll >= m_timings.maxExtractPolls) {
            setLastError(L"extract db3 timeout");
            return false;
        }
        std::this_thread::sleep_for(m_timings.extractPoll);
    }
}

}  // namespace ZKSmartDB
