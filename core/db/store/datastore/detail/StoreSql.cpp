#include "core/db/store/datastore/detail/StoreSql.h"

#include <charconv>

namespace ZKSmartDB::detail {

using ZKSmartDatabase::IZKTLDbField;

std::string IntText(int value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    return std::string(digits, end);
}

bool IsTableListed(CZKTLDbTable& db, const std::string& table)
{
    db.ClearTableFields();
    db.AddTableField("name", IZKTLDbField::FIELD_STR);
    if (!db.OpenRows("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", {table}))
        return false;
    const bool found = db.NextRow() && db.GetStringField("name") == table;
    db.CloseRows();
    return found;
}

bool Run(CZKTLDbTable& db, const std::string& sql, const std::vector<std::string>& values)
{
    return db.Execute(sql, values);
}

namespace {

void useRowFields(CZKTLDbTable& db)
{
    db.ClearTableFields();
    db.AddTableField("Guid", IZKTLDbField::FIELD_STR);
    db.AddTableField("Info", IZKTLDbField::FIELD_STR);
    db.AddTableField("Ver", IZKTLDbField::FIELD_INT);
    db.AddTableField("Flag", IZKTLDbField::FIELD_INT);
}

}  // namespace

bool SelectRows(CZKTLDbTable& db, const std::string& table, const std::string& condition,
                const std::vector<std::string>& values, std::vector<SStoredRow>& rows)
{
    useRowFields(db);
    // Result columns in the field-name order the table layer reads them.
    std::string sql = "SELECT Flag, Guid, Info, Ver FROM " + table;
    if (!condition.empty())
        sql += " WHERE " + condition;
    sql += " ORDER BY rowid";
    if (!db.OpenRows(sql, values))
        return false;
    // NextRow ends both at the last row and on a failure; only a failure sets a new message.
    const std::string errorBefore = db.GetErrMessage();
    while (db.NextRow())
        rows.push_back({db.GetStringField("Guid"), db.GetStringField("Info"), db.GetIntField("Ver"),
                        db.GetIntField("Flag")});
    const bool complete = db.GetErrMessage() == errorBefore;
    db.CloseRows();
    return complete;
}

bool HasRow(CZKTLDbTable& db, const std::string& table, const std::string& column, const std::string& value)
{
    db.ClearTableFields();
    db.AddTableField("Flag", IZKTLDbField::FIELD_INT);
    if (!db.OpenRows("SELECT Flag FROM " + table + " WHERE " + column + " = ?", {value}))
        return false;
    const bool found = db.NextRow();
    db.CloseRows();
    return found;
}

std::optional<int> ReadFlag(CZKTLDbTable& db, const std::string& table, const std::string& guid)
{
    db.ClearTableFields();
    db.AddTableField("Flag", IZKTLDbField::FIELD_INT);
    if (!db.OpenRows("SELECT Flag FROM " + table + " WHERE Guid = ?", {guid}))
        return std::nullopt;
    std::optional<int> flag;
    if (db.NextRow())
        flag = db.GetIntField("Flag");
    db.CloseRows();
    return flag;
}

bool InsertRows(CZKTLDbTable& db, const std::vector<SStoredRow>& rows)
{
    useRowFields(db);
    if (!db.BeginInsert())
        return false;
    for (const auto& row : rows) {
        db.SetStringField("Guid", row.guid);
        db.SetStringField("Info", row.info);
        db.SetIntField("Ver", row.ver);
        db.SetIntField("Flag", row.flag);
        if (!db.PostInsert())
            return false;
    }
    return db.EndInsert();
}

}  // namespace ZKSmartDB::detail
