/*
 * Runs the store's SQL through a CZKTLDbTable and reports failures as Status or Result. A read
 * clears the table's field list, names the columns it wants, opens the statement with its values
 * bound, and lets readRows step through the rows and close them. Field list and last status live
 * in the db object the caller passes in, so a read has to finish, and its status be taken, before
 * the next one starts. Schema and table names are joined into the SQL text, since SQL binds values
 * but not names.
 */
#include "core/db/store/datastore/detail/StoreSql.h"

#include <charconv>

namespace ZKSmartDB::detail {

using ZKSmartDatabase::IZKTLDbField;

std::string IntText(int value)
{
    // The longest 32-bit value, -2147483648, takes 11 characters, so to_chars has room for any int
    // and its error code needs no check.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    return std::string(digits, end);
}

namespace {

// Reads every row of the open statement; each found row goes to the callback.
template <typename Take>
Status readRows(CZKTLDbTable& db, Take take)
{
    while (db.NextRow())
        take();
    // NextRow gives false at the end of the rows and on an error alike; the status tells them
    // apart and is taken before the rows are closed.
    const Status read = db.LastStatus();
    db.CloseRows();
    return read;
}

// " WHERE <condition>" (none for an empty one) " ORDER BY rowid".
std::string whereOrderedByRowid(const std::string& condition)
{
    return (condition.empty() ? std::string() : " WHERE " + condition) + " ORDER BY rowid";
}

void useRowFields(CZKTLDbTable& db)
{
    // The field list stays in the table object between statements, so the columns of an earlier
    // read have to go first.
    db.ClearTableFields();
    db.AddTableField("Guid", IZKTLDbField::FIELD_STR);
    db.AddTableField("Info", IZKTLDbField::FIELD_STR);
    db.AddTableField("Ver", IZKTLDbField::FIELD_INT);
    db.AddTableField("Flag", IZKTLDbField::FIELD_INT);
}

// The Flag of the first row the statement finds with the value bound.
Result<std::optional<int>> firstFlag(CZKTLDbTable& db, const std::string& sql, const std::string& value)
{
    db.ClearTableFields();
    db.AddTableField("Flag", IZKTLDbField::FIELD_INT);
    if (!db.OpenRows(sql, {value}))
        return db.LastStatus();
    std::optional<int> flag;
    // Each row overwrites the flag, so it is the LIMIT 1 in both callers' statements that makes
    // this the first row.
    if (const Status read = readRows(db, [&] { flag = db.GetIntField("Flag"); }); !read)
        return read;
    return flag;
}

}  // namespace

Result<bool> IsTableListed(CZKTLDbTable& db, const std::string& table, const std::string& schema)
{
    db.ClearTableFields();
    db.AddTableField("name", IZKTLDbField::FIELD_STR);
    // The schema is a name and is joined into the text; the table is looked up as a value here and
    // can be bound.
    if (!db.OpenRows("SELECT name FROM " + schema + ".sqlite_master WHERE type = 'table' AND name = ?", {table}))
        return db.LastStatus();
    bool found = false;
    if (const Status read = readRows(db, [&] { found = found || db.GetStringField("name") == table; }); !read)
        return read;
    return found;
}

namespace {

// The text of the first row a PRAGMA of one text column answers, "" for none.
Result<std::string> pragmaText(CZKTLDbTable& db, const std::string& pragma, const std::string& column)
{
    db.ClearTableFields();
    db.AddTableField(column, IZKTLDbField::FIELD_STR);
    if (!db.OpenRows("PRAGMA " + pragma))
        return db.LastStatus();
    std::string first;
    bool found = false;
    if (const Status read = readRows(db, [&] {
            if (!found)
                first = db.GetStringField(column);
            found = true;
        });
        !read)
        return read;
    return first;
}

}  // namespace

Status IntegrityCheck(CZKTLDbTable& db, const std::string& schema)
{
    const auto first = pragmaText(db, schema + ".integrity_check", "integrity_check");
    // "ok" is sqlite's whole answer for a sound database; any other text describes a fault and
    // becomes the failure's reason.
    if (!first || first.value() == "ok")
        return first.status();
    return Status::Failure(first.value().empty() ? "the integrity check gave no answer" : first.value());
}

Status UseRollbackJournal(CZKTLDbTable& db, const std::string& schema)
{
    const auto mode = pragmaText(db, schema + ".journal_mode = DELETE", "journal_mode");
    if (!mode || mode.value() == "delete")
        return mode.status();
    return Status::Failure("the store keeps the journal mode " + mode.value());
}

Result<int> ReadUserVersion(CZKTLDbTable& db)
{
    const auto text = pragmaText(db, "user_version", "user_version");
    if (!text)
        return text.status();
    // from_chars leaves the value alone when it finds no digits, so an empty answer gives 0, which
    // is also sqlite's default user version.
    int version = 0;
    const std::string& digits = text.value();
    std::from_chars(digits.data(), digits.data() + digits.size(), version);
    return version;
}

Status WriteUserVersion(CZKTLDbTable& db, int version)
{
    return Run(db, "PRAGMA user_version = " + IntText(version));
}

Status Run(CZKTLDbTable& db, const std::string& sql, const std::vector<std::string>& values)
{
    db.Execute(sql, values);
    return db.LastStatus();
}

Status SelectRows(CZKTLDbTable& db, const std::string& table, const std::string& condition,
                  const std::vector<std::string>& values, std::vector<SStoredRow>& rows)
{
    useRowFields(db);
    // Result columns in the field-name order the table layer reads them.
    if (!db.OpenRows("SELECT Flag, Guid, Info, Ver FROM " + table + whereOrderedByRowid(condition), values))
        return db.LastStatus();
    // Rows are appended: what the vector held before stays, and after a failed read the rows found
    // so far remain in it.
    return readRows(db, [&] {
        rows.push_back({db.GetStringField("Guid"), db.GetStringField("Info"), db.GetIntField("Ver"),
                        db.GetIntField("Flag")});
    });
}

Status SelectRowInfos(CZKTLDbTable& db, const std::string& table, const std::string& condition,
                      const std::vector<std::string>& values, std::vector<std::string>& infos)
{
    db.ClearTableFields();
    db.AddTableField("Info", IZKTLDbField::FIELD_STR);
    if (!db.OpenRows("SELECT Info FROM " + table + whereOrderedByRowid(condition), values))
        return db.LastStatus();
    return readRows(db, [&] {
        // The element is added first and filled in place, which spares a temporary string for each
        // Info text.
        infos.emplace_back();
        db.GetStringField("Info", infos.back());
    });
}

Result<bool> HasRow(CZKTLDbTable& db, const std::string& table, const std::string& column, const std::string& value)
{
    const auto flag = firstFlag(db, "SELECT Flag FROM " + table + " WHERE " + column + " = ? LIMIT 1", value);
    if (!flag)
        return flag.status();
    // Only the presence of a flag counts: a row whose Flag is 0 still exists.
    return flag.value().has_value();
}

Result<std::optional<int>> ReadFlag(CZKTLDbTable& db, const std::string& table, const std::string& guid)
{
    return firstFlag(db, "SELECT Flag FROM " + table + " WHERE Guid = ? LIMIT 1", guid);
}

namespace {

// One prepared insert posting rowAt(0) ... rowAt(count - 1).
template <typename RowAt>
Status insertEach(CZKTLDbTable& db, std::size_t count, RowAt rowAt)
{
    // The field list must be set before BeginInsert prepares the statement; the loop then only
    // replaces the four values and posts.
    useRowFields(db);
    if (!db.BeginInsert())
        return db.LastStatus();
    for (std::size_t i = 0; i < count; ++i) {
        const SStoredRow& row = rowAt(i);
        db.SetStringField("Guid", row.guid);
        db.SetStringField("Info", row.info);
        db.SetIntField("Ver", row.ver);
        db.SetIntField("Flag", row.flag);
        if (!db.PostInsert())
            return db.LastStatus();
    }
    db.EndInsert();
    // Read after EndInsert, so that a failure in finishing the insert is reported too.
    return db.LastStatus();
}

}  // namespace

Status InsertRows(CZKTLDbTable& db, const std::vector<SStoredRow>& rows)
{
    return insertEach(db, rows.size(), [&rows](std::size_t i) -> const SStoredRow& { return rows[i]; });
}

Status InsertMadeRows(CZKTLDbTable& db, std::size_t count, const std::function<SStoredRow(std::size_t)>& rowAt)
{
    // Kept outside the callback because insertEach works on a reference: the row must live until
    // it is posted, and the next one then overwrites it.
    SStoredRow made;
    return insertEach(db, count, [&](std::size_t i) -> const SStoredRow& {
        made = rowAt(i);
        return made;
    });
}

}  // namespace ZKSmartDB::detail
