#include "core/db/store/datastore/CZKDBDataStore.h"

#include <pplx/pplxtasks.h>

#include "core/db/store/datastore/IZKDBDataStoreOwner.h"
#include "core/db/store/datastore/detail/RequestWait.h"
#include "core/db/store/datastore/detail/StoreSql.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/tool/util/CZKTLDbTable.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

// Folder, tables, readers and local writers of the project store.
namespace ZKSmartDB {

using namespace detail;

namespace {

constexpr const char* projStoreFile = "projdata.db3";
constexpr const char* bimPropStoreFile = "bimpropdata.db3";
constexpr const char* resTable = "zkdb_res";

constexpr const wchar_t* serverOnlyKeys[] = {L"appId",     L"assignProjList", L"size",       L"createById",
                                             L"createDate", L"updateById",     L"updateDate", L"uploadStatus"};

std::string utf8(const std::wstring& text) { return CZKTLStrTool::CvtWStrToUtf8(text); }

std::wstring wide(const std::string& text) { return CZKTLStrTool::CvtUtf8ToWStr(text); }

ZKSmartTool::CZKTLJson parsed(const std::string& info)
{
    ZKSmartTool::CZKTLJson doc;
    ZKSmartTool::CZKTLJson::Parse(wide(info), doc);
    return doc;
}

ZKSmartFormat::SZKFTGuid guidOf(const std::wstring& text)
{
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(text);
    return guid;
}

}  // namespace

CZKDBDataStore::CZKDBDataStore() = default;

CZKDBDataStore::~CZKDBDataStore() = default;

void CZKDBDataStore::Init(IZKDBDataStoreOwner* owner)
{
    m_owner = owner;
    if (owner)
        m_guid = owner->GetGuid();
    InitCreateSql();
    InitTableNames();
    InitServerKinds();
}

void CZKDBDataStore::InitCreateSql()
{
    for (const char* table : {"zkdb_proj", "zkdb_comp", "zkdb_bimprop", "zkdb_ass"})
        m_createSql[table] = MakeRowTableSql(table);
    m_createSql[resTable] = std::string("CREATE TABLE IF NOT EXISTS ") + resTable +
                            "('Path' TEXT PRIMARY KEY," + "'Md5' VARCHAR(50)," + "'Flag' INT NOT NULL)";
}

void CZKDBDataStore::InitTableNames()
{
    m_tableNames = {{KIND_PROJ, "zkdb_proj"},
                    {KIND_COMP, "zkdb_comp"},
                    {KIND_BIMPROP, "zkdb_bimprop"},
                    {KIND_ASS, "zkdb_ass"},
                    {KIND_RES, resTable}};
}

void CZKDBDataStore::InitServerKinds()
{
    m_serverKinds = {{KIND_PROJ, L"project"},
                     {KIND_COMP, L"component"},
                     {KIND_BIMPROP, L"component/bimProperties"},
                     {KIND_ASS, L"assembly"},
                     {KIND_RES, L"resource"}};
}

void CZKDBDataStore::SetTimings(const SZKDBStoreTimings& timings) { m_timings = timings; }

bool CZKDBDataStore::IsValidKind(int kind) { return kind >= KIND_PROJ && kind <= KIND_RES; }

std::string CZKDBDataStore::MakeRowTableSql(const std::string& tableName)
{
    return "CREATE TABLE IF NOT EXISTS " + tableName + "('Guid' VARCHAR(50) PRIMARY KEY," + "'Info' TEXT NOT NULL," +
           "'Ver' INT NOT NULL," + "'Flag' INT NOT NULL)";
}

std::string CZKDBDataStore::GetTableName(int kind) const
{
    const auto found = m_tableNames.find(kind);
    return found == m_tableNames.end() ? std::string() : found->second;
}

std::wstring CZKDBDataStore::GetServerKind(int kind) const
{
    const auto found = m_serverKinds.find(kind);
    return found == m_serverKinds.end() ? std::wstring() : found->second;
}

std::wstring CZKDBDataStore::GetProjDir() const
{
    // Only a binary GUID gives a folder name that is one plain name under the root.
    if (!m_owner || !m_guid.text.empty())
        return {};
    std::wstring root = CZKTLStrTool::WithForwardSlashes(m_owner->GetRootDir());
    CZKTLStrTool::RemoveEndExDir(root);
    return root + L"/proj_" + m_guid.GetText() + L"/";
}

std::string CZKDBDataStore::storePathIn(const std::wstring& projDir, int kind) const
{
    if (projDir.empty() || !IsValidKind(kind))
        return {};
    return utf8(projDir) + (kind == KIND_BIMPROP ? bimPropStoreFile : projStoreFile);
}

std::string CZKDBDataStore::StorePath(int kind) const { return storePathIn(GetProjDir(), kind); }

ZKSmartTool::Status CZKDBDataStore::openKindTable(DbTable& db, const std::string& path, int kind, bool create) const
{
    const std::string table = GetTableName(kind);
    if (path.empty() || table.empty())
        return Status::Failure("no store file for kind " + IntText(kind));
    if (!db.Connect(path, table, create))
        return db.LastStatus();
    const auto listed = IsTableListed(db, table);
    if (!listed || listed.value())
        return listed.status();
    if (!create)
        return Status::Failure("store without table " + table);
    return Run(db, m_createSql.at(table));
}

ZKSmartTool::Result<bool> CZKDBDataStore::openStoredKindTable(DbTable& db, int kind) const
{
    const std::string path = StorePath(kind);
    if (kind == KIND_BIMPROP && !path.empty() && !CZKTLFileTool::IsFileExist(wide(path)))
        return false;
    if (!db.Connect(path, GetTableName(kind), false))
        return db.LastStatus();
    return IsTableListed(db, GetTableName(kind));
}

bool CZKDBDataStore::reported(const Status& status) const
{
    if (!status)
        setLastError(wide(status.reason()));
    return status.ok();
}

bool CZKDBDataStore::TableExists(const std::string& storePath, const std::string& tableName) const
{
    DbTable db;
    if (!db.Connect(storePath, tableName, true))
        return false;
    const auto listed = IsTableListed(db, tableName);
    return listed && listed.value();
}

bool CZKDBDataStore::RowExists(const std::string& storePath, const std::string& tableName, const std::string& column,
                               const std::string& value) const
{
    DbTable db;
    if (!db.Connect(storePath, tableName, true))
        return false;
    const auto found = HasRow(db, tableName, column, value);
    return found && found.value();
}

void CZKDBDataStore::CreateProjDir() const
{
    const std::wstring dir = GetProjDir();
    if (!dir.empty() && !CZKTLFileTool::IsDirExist(dir))
        CZKTLFileTool::CreateAbsentDir(dir);
}

void CZKDBDataStore::DeleteLocal() const
{
    const std::wstring dir = GetProjDir();
    if (!dir.empty())
        CZKTLFileTool::DeleteDirIfExsit(dir);
}

bool CZKDBDataStore::ReadRow(int kind, const Guid& rowGuid, Json& doc) const
{
    DbTable db;
    if (kind == KIND_RES || !reported(openKindTable(db, StorePath(kind), kind, false)))
        return false;
    std::vector<SStoredRow> rows;
    if (!reported(SelectRows(db, GetTableName(kind), "Guid = ? AND Flag <> 3", {utf8(rowGuid.GetText())}, rows)) ||
        rows.empty())
        return false;
    Json::Parse(wide(rows.front().info), doc);
    return true;
}

bool CZKDBDataStore::ReadRowAry(int kind, std::vector<Json>& docs) const
{
    docs.clear();
    DbTable db;
    if (kind == KIND_RES || !reported(openKindTable(db, StorePath(kind), kind, false)))
        return false;
    std::vector<SStoredRow> rows;
    if (!reported(SelectRows(db, GetTableName(kind), "Flag <> 3", {}, rows)))
        return false;
    std::mutex docsMutex;
    std::vector<pplx::task<void>> parses;
    parses.reserve(rows.size());
    for (const auto& row : rows) {
        parses.push_back(pplx::create_task([&docs, &docsMutex, &row] {
            Json doc = parsed(row.info);
            std::lock_guard<std::mutex> lock(docsMutex);
            docs.push_back(std::move(doc));
        }));
    }
    pplx::when_all(parses.begin(), parses.end()).wait();
    return true;
}

std::wstring CZKDBDataStore::ReadProjType(std::wstring& type) const
{
    Json doc;
    type = ReadRow(KIND_PROJ, m_guid, doc) ? std::wstring(doc[L"type"].AsStr()) : std::wstring();
    return type;
}

bool CZKDBDataStore::ReadAssignProjSet(std::set<Guid>& guids) const
{
    Json doc;
    if (!ReadRow(KIND_PROJ, m_guid, doc))
        return false;
    const Json& constDoc = doc;
    const Json assigned = constDoc[L"assignProj"];
    for (unsigned long long i = 0; i < assigned.GetArySize(); ++i)
        guids.insert(guidOf(assigned[i][L"id"].AsStr()));
    return true;
}

bool CZKDBDataStore::ReadSubProjGuidSet(std::set<Guid>& guids) const
{
    DbTable db;
    if (!reported(openKindTable(db, StorePath(KIND_COMP), KIND_COMP, false)))
        return false;
    std::vector<SStoredRow> rows;
    if (!reported(SelectRows(db, GetTableName(KIND_COMP), "Info LIKE '%subProjectIds%'", {}, rows)))
        return false;
    for (const auto& row : rows) {
        const Json doc = parsed(row.info);
        const Json ids = doc[L"subProjectIds"];
        if (ids.GetArySize() != 2)
            continue;
        const std::wstring id = ids[1].AsStr();
        if (!id.empty())
            guids.insert(guidOf(id));
    }
    return true;
}

bool CZKDBDataStore::ReadRelProjGuidSet(std::set<Guid>& guids) const
{
    const std::string path = StorePath(KIND_COMP);
    std::vector<SStoredRow> rows;
    DbTable comps;
    if (openKindTable(comps, path, KIND_COMP, false).ok() &&
        SelectRows(comps, GetTableName(KIND_COMP), "Info LIKE '%bimProjectIds%'", {}, rows).ok()) {
        for (const auto& row : rows) {
            const Json doc = parsed(row.info);
            const Json ids = doc[L"bimProjectIds"];
            for (unsigned long long i = 0; i < ids.GetArySize(); ++i)
                guids.insert(guidOf(ids[i].AsStr()));
        }
    }
    rows.clear();
    DbTable asses;
    if (openKindTable(asses, path, KIND_ASS, false).ok() &&
        SelectRows(asses, GetTableName(KIND_ASS), "Info LIKE '%PROJ_PROVIDER%'", {}, rows).ok()) {
        for (const auto& row : rows) {
            const Json doc = parsed(row.info);
            const std::wstring id = doc[L"properties"][L"relProjId"].AsStr();
            if (!id.empty())
                guids.insert(guidOf(id));
        }
    }
    return true;
}

bool CZKDBDataStore::WriteChange(const SZKDBChangeSet& change)
{
    if (change.projRows.empty()) {
        if (change.compRows.empty() && change.bimPropRows.empty() && change.assRows.empty() &&
            change.resRows.empty())
            return true;
        if (!MarkProjRowChanged())
            return false;
    }
    CreateProjDir();
    return WriteRows(KIND_PROJ, change.projRows) && WriteRows(KIND_COMP, change.compRows) &&
           WriteRows(KIND_BIMPROP, change.bimPropRows) && WriteRows(KIND_ASS, change.assRows) &&
           WriteResRows(change.resRows);
}

bool CZKDBDataStore::MarkProjRowChanged()
{
    DbTable db;
    if (!reported(openKindTable(db, StorePath(KIND_PROJ), KIND_PROJ, false)))
        return false;
    const std::string table = GetTableName(KIND_PROJ);
    std::vector<SStoredRow> rows;
    if (!reported(SelectRows(db, table, "", {}, rows)))
        return false;
    if (rows.empty() || rows.front().flag != FLAG_CLEAN)
        return true;
    return reported(InTransaction(db, [&] {
        return Run(db, "UPDATE " + table + " SET Flag = 2 WHERE Guid = ?", {rows.front().guid});
    }));
}

bool CZKDBDataStore::WriteRows(int kind, const RowChangeMap& changes)
{
    if (changes.empty())
        return true;
    DbTable db;
    if (kind == KIND_RES || !reported(openKindTable(db, StorePath(kind), kind, true)))
        return false;
    const std::string table = GetTableName(kind);
    return reported(InTransaction(db, [&]() -> Status {
        for (const auto& [operation, docs] : changes) {
            if (operation == ROW_CREATED) {
                std::vector<SStoredRow> rows;
                for (const auto& doc : docs)
                    rows.push_back({utf8(doc[L"id"].AsStr()), utf8(doc.Serialize()), 0, FLAG_CREATED});
                if (Status inserted = InsertRows(db, rows); !inserted)
                    return inserted;
                continue;
            }
            for (const auto& doc : docs) {
                const std::string guid = utf8(doc[L"id"].AsStr());
                const auto flag = ReadFlag(db, table, guid);
                if (!flag)
                    return flag.status();
                if (!flag.value())
                    continue;
                Status written;
                if (operation == ROW_CHANGED) {
                    const int newFlag = *flag.value() == FLAG_CLEAN ? FLAG_CHANGED : *flag.value();
                    written = Run(db, "UPDATE " + table + " SET Info = ?, Flag = ? WHERE Guid = ?",
                                  {utf8(doc.Serialize()), IntText(newFlag), guid});
                } else if (operation == ROW_REMOVED) {
                    written = Run(db, "UPDATE " + table + " SET Flag = 3 WHERE Guid = ?", {guid});
                }
                if (!written)
                    return written;
            }
        }
        return Status();
    }));
}

bool CZKDBDataStore::WriteResRows(const ResChangeMap& changes)
{
    if (changes.empty())
        return true;
    const std::string path = StorePath(KIND_RES);
    struct SResEntry
    {
        int flag;
        std::string path;
        std::string md5;
    };
    DbTable db;
    if (!reported(openKindTable(db, path, KIND_RES, true)))
        return false;
    const std::string table = resTable;
    std::vector<SResEntry> inserts, updates;
    for (const auto& [flag, entries] : changes) {
        for (const auto& [resPath, md5] : entries) {
            SResEntry entry{flag, utf8(resPath), utf8(md5)};
            const auto known = HasRow(db, table, "Path", entry.path);
            if (!known)
                return reported(known.status());
            (known.value() ? updates : inserts).push_back(entry);
        }
    }
    return reported(InTransaction(db, [&]() -> Status {
        for (const auto& entry : inserts) {
            if (Status run = Run(db, "INSERT INTO " + table + "(Path, Md5, Flag) VALUES(?, ?, ?)",
                                 {entry.path, entry.md5, IntText(entry.flag)});
                !run)
                return run;
        }
        for (const auto& entry : updates) {
            if (Status run = Run(db, "UPDATE " + table + " SET Md5 = ?, Flag = ? WHERE Path = ?",
                                 {entry.md5, IntText(entry.flag), entry.path});
                !run)
                return run;
        }
        return Status();
    }));
}

void CZKDBDataStore::StripServerKeys(Json& row)
{
    for (const wchar_t* key : serverOnlyKeys)
        row.RemoveByObjKey(key);
}

CZKDBNetAccess* CZKDBDataStore::net() const { return m_owner ? m_owner->GetNetAccess() : nullptr; }

bool CZKDBDataStore::isLoggedIn() const { return net() && net()->IsLoggedIn(false); }

void CZKDBDataStore::setLastError(const std::wstring& text) const
{
    if (m_owner)
        m_owner->SetLastError(text);
}

bool CZKDBDataStore::awaitRequest(pplx::task<std::wstring> request) const
{
    const std::wstring text = AwaitText(std::move(request));
    if (text.empty())
        return true;
    setLastError(text);
    return false;
}

}  // namespace ZKSmartDB
