/*
 * Runs a chain of checks over one connection and stops at the first that fails, with its text in
 * reason; on success reason is left untouched. The project table has to be found before its row is
 * read and compared.
 */
#include "core/db/store/datastore/StoreFileCheck.h"

#include <vector>

#include "core/db/store/datastore/detail/StoreSql.h"

namespace ZKSmartDB {

using namespace detail;

namespace {

constexpr const char* rowTables[] = {"zkdb_proj", "zkdb_comp", "zkdb_ass"};

bool hasRowColumns(CZKTLDbTable& db, const std::string& table)
{
    db.ClearTableFields();
    // LIMIT 0 returns no rows, yet the statement still fails to prepare when a named column is
    // missing.
    const bool prepared = db.OpenRows("SELECT Flag, Guid, Info, Ver FROM " + table + " LIMIT 0");
    db.CloseRows();
    return prepared;
}

}  // namespace

bool IsUsableStoreFile(const std::string& path, const std::string& projGuidText, std::wstring& reason)
{
    CZKTLDbTable db;
    if (!db.Connect(path, "zkdb_proj", false)) {
        reason = L"store file cannot be opened";
        return false;
    }
    if (!IntegrityCheck(db)) {
        reason = L"store file is damaged";
        return false;
    }
    const auto projectTable = IsTableListed(db, "zkdb_proj");
    if (!projectTable) {
        reason = L"store file is damaged";
        return false;
    }
    if (!projectTable.value()) {
        reason = L"store file without project table";
        return false;
    }
    for (const char* table : rowTables) {
        const auto listed = IsTableListed(db, table);
        // An absent zkdb_comp or zkdb_ass passes; a listed table has to have the columns.
        if (!listed || (listed.value() && !hasRowColumns(db, table))) {
            reason = L"store file with a bad table";
            return false;
        }
    }
    std::vector<SStoredRow> rows;
    if (!SelectRows(db, "zkdb_proj", "", {}, rows)) {
        reason = L"store file is damaged";
        return false;
    }
    // An empty project table passes. The GUID is compared as exact text, so a difference in case
    // alone counts as another project.
    if (!rows.empty() && rows.front().guid != projGuidText) {
        reason = L"store file of another project";
        return false;
    }
    return true;
}

}  // namespace ZKSmartDB
