/*
 * Builds documents and change sets for the store tests, and reads or alters the store's SQLite
 * tables without going through the store. CreateRows ties these together: it fills a change set
 * through RowDoc and ChangeOf, asks RawRows whether the project row is there, and hands the set to
 * the store. Each raw helper opens a connection of its own, so it works on what the file holds.
 */
#include "core/db/store/datastore/tests/StoreTestSupport.h"

#include "core/tool/util/CZKTLDbTable.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB::testing {

using ZKSmartDatabase::CZKTLDbTable;
using ZKSmartDatabase::IZKTLDbField;

Guid NewGuid()
{
    Guid guid;
    guid.SetText(CZKTLStrTool::GetNewWGuid());
    return guid;
}

std::wstring Text(const Guid& guid) { return guid.GetText(); }

Json RowDoc(const std::wstring& id, const Guid& proj, const std::wstring& name)
{
    Json doc;
    doc[L"id"] = id;
    doc[L"projectId"] = proj.GetText();
    doc[L"name"] = name;
    return doc;
}

Json ProjDoc(const Guid& proj, const std::wstring& type)
{
    Json doc;
    doc[L"id"] = proj.GetText();
    doc[L"type"] = type;
    doc[L"name"] = L"project";
    doc[L"dataVersion"] = 3;
    return doc;
}

std::map<std::string, RawRow> RawRows(const std::string& storePath, const std::string& table)
{
    std::map<std::string, RawRow> rows;
    CZKTLDbTable db;
    if (!db.Connect(storePath, table, false))
        return rows;
    db.AddTableField("Flag", IZKTLDbField::FIELD_INT);
    db.AddTableField("Guid", IZKTLDbField::FIELD_STR);
    db.AddTableField("Info", IZKTLDbField::FIELD_STR);
    db.AddTableField("Ver", IZKTLDbField::FIELD_INT);
    if (!db.OpenRows())
        return rows;
    // Should a GUID stand in two rows, the row read later replaces the earlier one in the map.
    while (db.NextRow())
        rows[db.GetStringField("Guid")] = {db.GetStringField("Info"), db.GetIntField("Ver"), db.GetIntField("Flag")};
    return rows;
}

void SetRawRow(const std::string& storePath, const std::string& table, const std::string& guid, int ver, int flag)
{
    CZKTLDbTable db;
    db.Connect(storePath, table, false);
    // The table name is joined into the text because SQL parameters stand for values, not for
    // names.
    db.Execute("UPDATE " + table + " SET Ver = ?, Flag = ? WHERE Guid = ?",
               {std::to_string(ver), std::to_string(flag), guid});
}

bool HasTable(const std::string& storePath, const std::string& table)
{
    CZKTLDbTable db;
    if (!db.Connect(storePath, table, false))
        return false;
    db.AddTableField("name", IZKTLDbField::FIELD_STR);
    // Opening the query succeeds even with no match, so it is NextRow that tells whether the table
    // exists.
    return db.OpenRows("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", {table}) && db.NextRow();
}

SZKDBChangeSet ChangeOf(int kind, int operation, const std::vector<Json>& docs)
{
    SZKDBChangeSet change;
    // The kind is the index here, so it must be 0 to 3 and the order of the pointers must follow
    // the kinds.
    SZKDBChangeSet::RowChangeMap* maps[] = {&change.projRows, &change.compRows, &change.bimPropRows, &change.assRows};
    (*maps[kind])[operation] = docs;
    return change;
}

std::vector<std::wstring> CreateRows(CZKDBDataStore& store, int kind, int count, const std::wstring& prefix)
{
    std::vector<Json> docs;
    std::vector<std::wstring> ids;
    for (int i = 0; i < count; ++i) {
        ids.push_back(prefix + std::to_wstring(i));
        docs.push_back(RowDoc(ids.back(), store.GetGuid(), L"row " + std::to_wstring(i)));
    }
    SZKDBChangeSet change = ChangeOf(kind, ROW_CREATED, docs);
    // The project row joins the set just when the table lacks it, so a second call adds rows
    // without creating the project again.
    if (!RawRows(store.StorePath(KIND_PROJ), "zkdb_proj").count(CZKTLStrTool::CvtWStrToUtf8(store.GetGuid().GetText())))
        change.projRows[ROW_CREATED] = {ProjDoc(store.GetGuid())};
    store.WriteChange(change);
    return ids;
}

}  // namespace ZKSmartDB::testing
