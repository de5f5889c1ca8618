/*
 * Keeps a project's rows as JSON text in sqlite files inside a folder named after the project's
 * GUID, with the BIM properties in a file of their own. Init has to come first, since paths need
 * the owner and its GUID and table names need the kinds. Methods open their own connection, mostly
 * through openKindTable, which checks the file once and then finds or makes the table. Writers
 * work in a transaction and record the state of a row in its Flag. Private steps hand back a
 * Status, which reported() turns into a bool and the owner's last error.
 */
#include "core/db/store/datastore/CZKDBDataStore.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include <pplx/pplxtasks.h>

#include "core/db/store/datastore/IZKDBDataStoreOwner.h"
#include "core/db/store/datastore/detail/RequestWait.h"
#include "core/db/store/datastore/detail/StoreSql.h"
#include "core/db/store/datastore/detail/SuperJournals.h"
#include "core/db/store/datastore/detail/StoreText.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/tool/util/CZKTLDbTable.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/JsonUtf8Text.h"
#include "core/tool/util/TaskJoin.h"

// Folder, tables, readers and local writers of the project store.
namespace ZKSmartDB {

using namespace detail;
using ZKSmartTool::MemberUtf8;

namespace {

// KIND_BIMPROP has the second file to itself; the tables of the other kinds share the first.
constexpr const char* projStoreFile = "projdata.db3";
constexpr const char* bimPropStoreFile = "bimpropdata.db3";
// The name the BIM property store is attached as to the project store's connection.
constexpr const char* bimSchema = "bim";

// The keys StripServerKeys takes out of a row.
constexpr const wchar_t* serverOnlyKeys[] = {L"appId",     L"assignProjList", L"size",       L"createById",
                                             L"createDate", L"updateById",     L"updateDate", L"uploadStatus"};

ZKSmartTool::Status damaged(const std::string& path, const std::string& reason)
{
    // Only the file name goes into the message, not the folder it lies in.
    return ZKSmartTool::Status::Failure("the project store file " + std::filesystem::path(path).filename().string() +
                                        " is damaged: " + reason);
}

// Into a null document, which stays null when the text does not parse (false).
bool parseRowInto(const std::string& info, ZKSmartTool::CZKTLJson& doc)
{
    // Plain ASCII text without NUL is its own wide round trip: parsed as it is.
    const bool ascii = std::all_of(info.begin(), info.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would pass a plain comparison
        // with 0x80, hence the cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte != 0 && byte < 0x80;
    });
    // Other text goes to wide characters and back first, so the parser sees the result of that
    // conversion and not the stored bytes.
    return ZKSmartTool::ParseUtf8(ascii ? info : utf8(wide(info)), doc);
}

// The count picks the wording: 1 gives \"1 row\", 3 gives \"3 rows\".
ZKSmartTool::Status unreadableRows(const std::string& path, const std::string& table, std::size_t count)
{
    return damaged(path, "the text of " + std::to_string(count) + (count == 1 ? " row" : " rows") + " of the table " +
                             table + " is not JSON");
}

}  // namespace

CZKDBDataStore::CZKDBDataStore() = default;

CZKDBDataStore::~CZKDBDataStore() = default;

// The owner is kept as a plain pointer and not deleted here, so it has to outlive its use by the
// store. Without an owner the kinds are still set up, but GetProjDir stays empty and with it every
// store path.
void CZKDBDataStore::Init(IZKDBDataStoreOwner* owner)
{
    m_owner = owner;
    if (owner)
        m_guid = owner->GetGuid();
    InitCreateSql();
    InitTableNames();
    InitServerKinds();
}

// Table names, create statements and server kinds are held by m_kinds; the members below pass
// their calls on to it.
void CZKDBDataStore::InitCreateSql() { m_kinds.InitCreateSql(); }

void CZKDBDataStore::InitTableNames() { m_kinds.InitTableNames(); }

void CZKDBDataStore::InitServerKinds() { m_kinds.InitServerKinds(); }

void CZKDBDataStore::SetTimings(const SZKDBStoreTimings& timings) { m_timings = timings; }

bool CZKDBDataStore::IsValidKind(int kind) { return CZKDBStoreKinds::IsValidKind(kind); }

std::string CZKDBDataStore::MakeRowTableSql(const std::string& tableName)
{
    return CZKDBStoreKinds::MakeRowTableSql(tableName);
}

std::string CZKDBDataStore::GetTableName(int kind) const { return m_kinds.GetTableName(kind); }

std::wstring CZKDBDataStore::GetServerKind(int kind) const { return m_kinds.GetServerKind(kind); }

// An empty result means that there is no project folder, and callers have to test for it.
// Otherwise the path ends in a slash, so a file name can be appended directly: a root of D:/data
// gives D:/data/proj_<GUID>/.
std::wstring CZKDBDataStore::GetProjDir() const
{
    // Only a binary GUID gives a folder name that is one plain name under the root.
    if (!m_owner || !m_guid.text.empty())
        return {};
    std::wstring root = CZKTLStrTool::WithForwardSlashes(m_owner->GetRootDir());
    CZKTLStrTool::RemoveEndExDir(root);
    return root + L"/proj_" + m_guid.GetText() + L"/";
}

// An empty path is the answer both to an empty folder and to an invalid kind. The result is UTF-8,
// the form in which sqlite takes file names.
std::string CZKDBDataStore::storePathIn(const std::wstring& projDir, int kind) const
{
    if (projDir.empty() || !IsValidKind(kind))
        return {};
    return utf8(projDir) + (kind == KIND_BIMPROP ? bimPropStoreFile : projStoreFile);
}

std::string CZKDBDataStore::StorePath(int kind) const { return storePathIn(GetProjDir(), kind); }

// Opens the file, checks it and only then looks for the table, so that no table is created in a
// file that fails the check. With create false a missing table is a failure; with create true it
// is made.
ZKSmartTool::Status CZKDBDataStore::openKindTable(DbTable& db, const std::string& path, int kind, bool create) const
{
    if (path.empty() || GetTableName(kind).empty())
        return Status::Failure("no store file for kind " + IntText(kind));
    if (!db.Connect(path, GetTableName(kind), create))
        return db.LastStatus();
    // sqlite gives the name main to the file a connection was opened with; attached files go by
    // the name given in ATTACH.
    if (Status sound = checkSound(db, path, "main"); !sound)
        return sound;
    return useKindTable(db, kind, create);
}

// Points the connection at the table of the kind inside one of its files. Writers call it again
// for each kind, since one connection serves several tables in turn.
ZKSmartTool::Status CZKDBDataStore::useKindTable(DbTable& db, int kind, bool create, const std::string& schema) const
{
    const std::string table = GetTableName(kind);
    db.UseTable(schema + "." + table);
    const auto listed = IsTableListed(db, table, schema);
    // Two cases leave here: a failed query passes on its error, and a table that was found passes
    // on a status that is ok.
    if (!listed || listed.value())
        return listed.status();
    if (!create)
        return Status::Failure("store without table " + table);
    std::string createSql = m_kinds.GetCreateSql(table);
    const std::string unqualified = "EXISTS " + table;
    // The create statement names the bare table, which sqlite would make in main. Putting the
    // schema behind EXISTS sends it to the right file: \"EXISTS t\" becomes \"EXISTS bim.t\". The
    // statement from m_kinds has to contain that text for the replacement to find its place.
    createSql.replace(createSql.find(unqualified), unqualified.size(), "EXISTS " + schema + "." + table);
    return Run(db, createSql);
}

// The integrity check reads through the file, so a path that has passed is remembered and not
// checked again. A failure is not remembered: the next opening checks anew. Paths are the key,
// whatever schema name the file has on the connection.
ZKSmartTool::Status CZKDBDataStore::checkSound(DbTable& db, const std::string& path, const std::string& schema) const
{
    {
        // The lock ends with this block, so a long check of one file does not hold up callers
        // asking about another. Two threads may then check the same file at once, which costs time
        // only, as the set keeps one entry.
        std::lock_guard<std::mutex> lock(m_soundMutex);
        if (m_soundFiles.count(path))
            return Status();
    }
    if (const Status checked = IntegrityCheck(db, schema); !checked)
        return damaged(path, checked.reason());
    std::lock_guard<std::mutex> lock(m_soundMutex);
    m_soundFiles.insert(path);
    return Status();
}

// Needs a connection already open on the project store, and makes the BIM file with its table
// first if it is absent.
ZKSmartTool::Status CZKDBDataStore::attachBimStore(DbTable& db) const
{
    const std::string path = StorePath(KIND_BIMPROP);
    if (!CZKTLFileTool::IsFileExist(wide(path))) {
        // A connection of its own, closed at the end of this block, before the file is attached to
        // the other one.
        DbTable made;
        if (Status created = openKindTable(made, path, KIND_BIMPROP, true); !created)
            return created;
    }
    // The path is bound as a value, so a quote in a folder name needs no escaping. The schema name
    // cannot come from outside, being a constant.
    if (Status attached = Run(db, std::string("ATTACH DATABASE ? AS ") + bimSchema, {path}); !attached)
        return attached;
    return checkSound(db, path, bimSchema);
}

// Has three outcomes: a failure, true for a table that is there, and false for one that is not.
// Unlike openKindTable it creates nothing and does not count a missing table as an error.
ZKSmartTool::Result<bool> CZKDBDataStore::openStoredKindTable(DbTable& db, int kind) const
{
    const std::string path = StorePath(kind);
    // Only the BIM file may be absent without an error, since WriteChange makes it with the first
    // BIM property rows. For other kinds a missing file goes on to Connect, which is told not to
    // create it.
    if (kind == KIND_BIMPROP && !path.empty() && !CZKTLFileTool::IsFileExist(wide(path)))
        return false;
    if (!db.Connect(path, GetTableName(kind), false))
        return db.LastStatus();
    if (Status sound = checkSound(db, path, "main"); !sound)
        return sound;
    return IsTableListed(db, GetTableName(kind));
}

// The step from Status to bool for the public methods. An ok status leaves the last error as it
// was.
bool CZKDBDataStore::reported(const Status& status) const
{
    if (!status)
        setLastError(wide(status.reason()));
    return status.ok();
}

// False also covers a file that does not open and a query that fails; no last error is set for
// either. RowExists answers in the same way.
bool CZKDBDataStore::TableExists(const std::string& storePath, const std::string& tableName) const
{
    DbTable db;
    if (!db.Connect(storePath, tableName, false))
        return false;
    const auto listed = IsTableListed(db, tableName);
    return listed && listed.value();
}

bool CZKDBDataStore::RowExists(const std::string& storePath, const std::string& tableName, const std::string& column,
                               const std::string& value) const
{
    DbTable db;
    if (!db.Connect(storePath, tableName, false))
        return false;
    const auto found = HasRow(db, tableName, column, value);
    return found && found.value();
}

// Returns nothing, so a caller finds out that the folder could not be made when it opens a store
// file there.
void CZKDBDataStore::CreateProjDir() const
{
    const std::wstring dir = GetProjDir();
    if (!dir.empty() && !CZKTLFileTool::IsDirExist(dir))
        CZKTLFileTool::CreateAbsentDir(dir);
}

void CZKDBDataStore::DeleteLocal() const
{
    const std::wstring dir = GetProjDir();
    // An empty path means that the project has no folder, and must not reach the recursive
    // deletion.
    if (!dir.empty())
        CZKTLFileTool::DeleteDirIfExsit(dir);
}

// The two kinds stand for the two files. A file that is absent passes, and the first damaged one
// ends the check with its reason as the last error.
bool CZKDBDataStore::CheckLocalFiles() const
{
    for (const int kind : {KIND_PROJ, KIND_BIMPROP}) {
        const std::string path = StorePath(kind);
        std::error_code error;
        // This overload sets error instead of throwing, also for a file that does not exist.
        const auto size = std::filesystem::file_size(path, error);
        if (path.empty() || error)
            continue;
        // sqlite reads an empty file as an empty database; the store never leaves one.
        DbTable db;
        // Three cases: zero bytes is damage, a file that opens gets the integrity check, and one
        // that does not open is damage with the reason sqlite gave.
        const Status checked = size == 0                              ? damaged(path, "the file is empty")
                               : db.Connect(path, std::string(), false) ? checkSound(db, path, "main")
                                                                        : damaged(path, db.LastStatus().reason());
        if (!reported(checked))
            return false;
    }
    return true;
}

// A super-journal ties together the rollback journals of a commit over several files. sqlite rolls
// such a journal back only while its super-journal exists, so deleting that first would leave half
// a commit standing. The result is empty if any store file could not be locked.
std::vector<std::string> CZKDBDataStore::RemoveStaleSuperJournals() const
{
    // A write lock on every store file first: taking it rolls back hot
    // journals, and holding it keeps any other commit out meanwhile.
    std::vector<std::string> stores;
    // The connections have to live until the deletion is over, since closing one gives up its
    // lock.
    std::vector<std::unique_ptr<DbTable>> locked;
    for (const int kind : {KIND_PROJ, KIND_BIMPROP}) {
        const std::string path = StorePath(kind);
        if (path.empty() || !CZKTLFileTool::IsFileExist(wide(path)))
            continue;
        locked.push_back(std::make_unique<DbTable>());
        // BEGIN IMMEDIATE takes the write lock at once, not at the first write. If one file cannot
        // be locked, returning closes the connections opened so far and nothing is deleted.
        if (!locked.back()->Connect(path, std::string(), false) || !Run(*locked.back(), "BEGIN IMMEDIATE"))
            return {};
        stores.push_back(path);
    }
    std::vector<std::string> removed = detail::RemoveSuperJournals(stores);
    // The transaction wrote nothing; a failed rollback still ends with the
    // connection, which releases the lock.
    for (const std::unique_ptr<DbTable>& db : locked)
        static_cast<void>(Run(*db, "ROLLBACK"));
    return removed;
}

// The resource table holds paths and digests instead of JSON rows, so KIND_RES is refused. Flag 3
// marks a removed row, which counts as absent. A row that is not found gives false without setting
// a last error, whereas a failed query or unreadable text sets one.
bool CZKDBDataStore::ReadRow(int kind, const Guid& rowGuid, Json& doc) const
{
    DbTable db;
    if (kind == KIND_RES || !reported(openKindTable(db, StorePath(kind), kind, false)))
        return false;
    std::vector<SStoredRow> rows;
    if (!reported(SelectRows(db, GetTableName(kind), "Guid = ? AND Flag <> 3", {utf8(rowGuid.GetText())}, rows)) ||
        rows.empty())
        return false;
    return parseRowInto(rows.front().info, doc) ||
           reported(unreadableRows(StorePath(kind), GetTableName(kind), 1));
}

// A null document is the only sign of text that does not parse; no error is reported.
CZKDBDataStore::Json CZKDBDataStore::ParseRowText(const std::string& info)
{
    Json doc;
    parseRowInto(info, doc);
    return doc;
}

bool CZKDBDataStore::ReadRowTextAry(int kind, std::vector<std::string>& texts) const
{
    texts.clear();
    DbTable db;
    if (kind == KIND_RES || !reported(openKindTable(db, StorePath(kind), kind, false)))
        return false;
    if (reported(SelectRowInfos(db, GetTableName(kind), "Flag <> 3", {}, texts)))
        return true;
    // A query that fails midway may have added texts already; the caller gets none of them.
    texts.clear();
    return false;
}

bool CZKDBDataStore::ReadRowAry(int kind, std::vector<Json>& docs) const
{
    docs.clear();
    std::vector<std::string> texts;
    if (!ReadRowTextAry(kind, texts))
        return false;
    // Parsed in parts of rows, each row straight into its own place, so that
    // a task costs far less than its rows and the documents keep the rows' order.
    constexpr std::size_t kPart = 256;
    // Both lists get their full size before a task starts, because growing them later would move
    // the places the tasks write to.
    docs.resize(texts.size());
    // A vector of bool packs several flags into one byte, so tasks writing neighbouring entries
    // would collide; char gives each row a byte of its own.
    std::vector<char> parsed(texts.size(), 0);
    std::vector<pplx::task<void>> parses;
    for (std::size_t part = 0; part < texts.size(); part += kPart)
        parses.push_back(pplx::create_task([&docs, &texts, &parsed, part] {
            // For 600 rows the parts start at 0, 256 and 512, and std::min cuts the last one to 88
            // rows.
            for (std::size_t i = part; i < std::min(texts.size(), part + kPart); ++i)
                parsed[i] = parseRowInto(texts[i], docs[i]);
        }));
    // The tasks hold references to the local lists, so nothing below may run, and the method may
    // not return, before all of them are done.
    ZKSmartTool::JoinTasks(parses).wait();
    // A row that reads as nothing would be saved back as nothing: the read fails whole.
    const auto unread = std::size_t(std::count(parsed.begin(), parsed.end(), 0));
    if (unread == 0)
        return true;
    docs.clear();
    return reported(unreadableRows(StorePath(kind), GetTableName(kind), unread));
}

// The type is both stored in the argument and returned; it is empty when the project row cannot be
// read.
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
    // Ids are added to what the set already holds, here and in the two readers below; clearing it
    // first is up to the caller.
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
    // LIKE only narrows the rows down, as the word may stand anywhere in the text; the parsed
    // document decides.
    if (!reported(SelectRows(db, GetTableName(KIND_COMP), "Info LIKE '%subProjectIds%'", {}, rows)))
        return false;
    for (const auto& row : rows) {
        const Json doc = ParseRowText(row.info);
        const Json ids = doc[L"subProjectIds"];
        // Only a list of exactly two entries counts, and its second is the id: [\"a\", \"b\"] adds
        // b.
        if (ids.GetArySize() != 2)
            continue;
        const std::wstring id = ids[1].AsStr();
        if (!id.empty())
            guids.insert(guidOf(id));
    }
    return true;
}

// Collects from two tables as far as they can be read. A table that is missing or fails is passed
// over without a last error, and the result is true in either case.
bool CZKDBDataStore::ReadRelProjGuidSet(std::set<Guid>& guids) const
{
    const std::string path = StorePath(KIND_COMP);
    std::vector<SStoredRow> rows;
    DbTable comps;
    if (openKindTable(comps, path, KIND_COMP, false).ok() &&
        SelectRows(comps, GetTableName(KIND_COMP), "Info LIKE '%bimProjectIds%'", {}, rows).ok()) {
        for (const auto& row : rows) {
            const Json doc = ParseRowText(row.info);
            const Json ids = doc[L"bimProjectIds"];
            for (unsigned long long i = 0; i < ids.GetArySize(); ++i)
                guids.insert(guidOf(ids[i].AsStr()));
        }
    }
    // The list is used again for the other table, so rows of the first must not be left in it.
    rows.clear();
    DbTable asses;
    if (openKindTable(asses, path, KIND_ASS, false).ok() &&
        SelectRows(asses, GetTableName(KIND_ASS), "Info LIKE '%PROJ_PROVIDER%'", {}, rows).ok()) {
        for (const auto& row : rows) {
            const Json doc = ParseRowText(row.info);
            const std::wstring id = doc[L"properties"][L"relProjId"].AsStr();
            if (!id.empty())
                guids.insert(guidOf(id));
        }
    }
    return true;
}

// Every row of a change goes in one transaction: the BIM property store is
// attached to the project store's connection, and with rollback journals
// sqlite commits the two files as one. A change without the project row marks
// the stored one changed, so it needs the store to exist.
bool CZKDBDataStore::WriteChange(const SZKDBChangeSet& change)
{
    // A change without rows succeeds without opening or creating a file.
    const bool withBim = !change.bimPropRows.empty();
    const bool inProjStore =
        !change.projRows.empty() || !change.compRows.empty() || !change.assRows.empty() || !change.resRows.empty();
    if (!inProjStore && !withBim)
        return true;
    // With the project row in the change, folder, file and tables may be created. Without it the
    // store has to be there already, and create is false below.
    const bool markProj = change.projRows.empty();
    if (!markProj)
        CreateProjDir();
    DbTable db;
    if (!reported(openKindTable(db, StorePath(KIND_PROJ), KIND_PROJ, !markProj)))
        return false;
    // In WAL mode sqlite commits each file atomically but not the files together, hence the
    // rollback journals for both. This stands before the transaction because sqlite does not
    // switch to or from WAL inside one.
    if (withBim && (!reported(attachBimStore(db)) || !reported(UseRollbackJournal(db, "main")) ||
                    !reported(UseRollbackJournal(db, bimSchema))))
        return false;
    return reported(InTransaction(db, [&]() -> Status {
        // Each step runs only while done is ok, so the first failure skips the rest and becomes
        // the result of the transaction.
        Status done = markProj ? markProjRowChangedIn(db) : Status();
        // A change with the project row holds the store's row tables, empty or not, so that the project reads them.
        for (const int kind : {KIND_COMP, KIND_ASS})
            if (done && !markProj)
                done = useKindTable(db, kind, true);
        for (const auto& [kind, rows] : {std::pair{KIND_PROJ, &change.projRows}, std::pair{KIND_COMP, &change.compRows},
                                         std::pair{KIND_ASS, &change.assRows}, std::pair{KIND_BIMPROP, &change.bimPropRows}}) {
            // The name bim exists only after attachBimStore, which ran exactly when there are BIM
            // rows; the test for empty rows keeps to the same condition.
            if (done && !rows->empty())
                done = writeRowsIn(db, kind, *rows, kind == KIND_BIMPROP ? bimSchema : "main");
        }
        return done && !change.resRows.empty() ? writeResRowsIn(db, change.resRows) : done;
    }));
}

bool CZKDBDataStore::MarkProjRowChanged()
{
    DbTable db;
    if (!reported(openKindTable(db, StorePath(KIND_PROJ), KIND_PROJ, false)))
        return false;
    return reported(InTransaction(db, [&] { return markProjRowChangedIn(db); }));
}

// Works on the caller's connection, so WriteChange can make the mark part of its own transaction.
ZKSmartTool::Status CZKDBDataStore::markProjRowChangedIn(DbTable& db) const
{
    if (Status used = useKindTable(db, KIND_PROJ, false); !used)
        return used;
    const std::string table = GetTableName(KIND_PROJ);
    std::vector<SStoredRow> rows;
    if (Status selected = SelectRows(db, table, "", {}, rows); !selected)
        return selected;
    // Only a clean row turns to 2. A created row keeps its flag and so still counts as new, and a
    // table without rows is no error. The first row is taken as the project's.
    if (rows.empty() || rows.front().flag != FLAG_CLEAN)
        return Status();
    return Run(db, "UPDATE " + table + " SET Flag = 2 WHERE Guid = ?", {rows.front().guid});
}

// No changes means success with no file touched; otherwise the table is created if it is missing.
bool CZKDBDataStore::WriteRows(int kind, const RowChangeMap& changes)
{
    if (changes.empty())
        return true;
    DbTable db;
    if (kind == KIND_RES || !reported(openKindTable(db, StorePath(kind), kind, true)))
        return false;
    return reported(InTransaction(db, [&] { return writeRowsIn(db, kind, changes); }));
}

ZKSmartTool::Status CZKDBDataStore::writeRowsIn(DbTable& db, int kind, const RowChangeMap& changes,
                                                const std::string& schema) const
{
    // This also selects the table on the connection. InsertMadeRows is given no table name, so the
    // selection has to come before it.
    if (Status used = useKindTable(db, kind, true, schema); !used)
        return used;
    const std::string table = schema + "." + GetTableName(kind);
    for (const auto& [operation, docs] : changes) {
        if (operation == ROW_CREATED) {
            const auto& created = docs;
            // Rows are built one at a time from their index, so the serialized texts need not all
            // be held at once by this method.
            const Status inserted = InsertMadeRows(db, created.size(), [&created](std::size_t i) {
                const Json& doc = created[i];
                return SStoredRow{MemberUtf8(doc, "id"), ZKSmartTool::SerializeUtf8(doc), 0, FLAG_CREATED};
            });
            if (!inserted)
                return inserted;
            continue;
        }
        // A changed row keeps the flag of a row not yet uploaded; a missing row is left alone.
        Status written;
        if (operation == ROW_CHANGED) {
            // CASE turns flag 0 into 2 and leaves 1, 2 and 3 alone. The values follow the order of
            // the question marks: text first, id second.
            written = RunForEach(db,
                                 "UPDATE " + table +
                                     " SET Info = ?, Flag = CASE Flag WHEN 0 THEN 2 ELSE Flag END WHERE Guid = ?",
                                 docs, [](const Json& doc) {
                                     return std::vector<std::string>{ZKSmartTool::SerializeUtf8(doc),
                                                                     MemberUtf8(doc, "id")};
                                 });
        } else if (operation == ROW_REMOVED) {
            // The row stays in the table with flag 3, and readers that ask for Flag <> 3 no longer
            // see it.
            written = RunForEach(db, "UPDATE " + table + " SET Flag = 3 WHERE Guid = ?", docs,
                                 [](const Json& doc) { return std::vector<std::string>{MemberUtf8(doc, "id")}; });
        }
        if (!written)
            return written;
    }
    return Status();
}

bool CZKDBDataStore::WriteResRows(const ResChangeMap& changes)
{
    if (changes.empty())
        return true;
    DbTable db;
    if (!reported(openKindTable(db, StorePath(KIND_RES), KIND_RES, true)))
        return false;
    return reported(InTransaction(db, [&] { return writeResRowsIn(db, changes); }));
}

// A path already in the journal takes the new flag and digest in place.
ZKSmartTool::Status CZKDBDataStore::writeResRowsIn(DbTable& db, const ResChangeMap& changes) const
{
    // Makes the table if needed. The statements below name it themselves, in the main file.
    if (Status used = useKindTable(db, KIND_RES, true); !used)
        return used;
    const std::string table = resTable;
    for (const auto& [flag, entries] : changes) {
        for (const auto& [resPath, md5] : entries) {
            const std::string path = utf8(resPath);
            const auto known = HasRow(db, table, "Path", path);
            if (!known)
                return known.status();
            // Unlike the JSON rows, a path takes the given flag whatever it had before. If a path
            // stands under two flags in one change, the one handled later remains.
            const Status run = known.value()
                                   ? Run(db, "UPDATE " + table + " SET Md5 = ?, Flag = ? WHERE Path = ?",
                                         {utf8(md5), IntText(flag), path})
                                   : Run(db, "INSERT INTO " + table + "(Path, Md5, Flag) VALUES(?, ?, ?)",
                                         {path, utf8(md5), IntText(flag)});
            if (!run)
                return run;
        }
    }
    return Status();
}

// Changes the given document itself, so a caller that still needs these keys has to pass a copy.
void CZKDBDataStore::StripServerKeys(Json& row)
{
    for (const wchar_t* key : serverOnlyKeys)
        row.RemoveByObjKey(key);
}

// May be null, always so without an owner; callers have to test it, as isLoggedIn does.
CZKDBNetAccess* CZKDBDataStore::net() const { return m_owner ? m_owner->GetNetAccess() : nullptr; }

bool CZKDBDataStore::isLoggedIn() const { return net() && net()->IsLoggedIn(false); }

// Without an owner the text is dropped, and the caller has only the false result to go by.
void CZKDBDataStore::setLastError(const std::wstring& text) const
{
    if (m_owner)
        m_owner->SetLastError(text);
}

// The text a request yields is its error message: empty means success, anything else becomes the
// last error and gives false.
bool CZKDBDataStore::awaitRequest(pplx::task<std::wstring> request) const
{
    const std::wstring text = AwaitText(std::move(request));
    if (text.empty())
        return true;
    setLastError(text);
    return false;
}

}  // namespace ZKSmartDB
