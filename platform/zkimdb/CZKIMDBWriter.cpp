/*
 * Builds an attribute database row by row through one sqlite connection. Create must come first:
 * it writes the file marks and the schema and leaves a transaction open, which the adders fill
 * through the common insert helper and Close commits. The ids returned for templates and
 * components are the owner ids that later sub-template, part, property and custom attribute calls
 * take. Failures leave their reason in the thread's last error text.
 */
#include "platform/zkimdb/CZKIMDBWriter.h"

#include <sqlite3.h>

#include <cstdio>

#include "platform/os/WideText.h"
#include "platform/zkimdb/detail/LastError.h"
#include "platform/zkimdb/detail/Schema.h"
#include "platform/zkimdb/detail/Statement.h"

namespace ZKIMEXPIMP::Interface {
namespace {

using detail::setLastError;
using detail::Statement;

// Stored in prop.kind; readProperties in RowReaders.cpp tests for the same 0, so the two must
// change together.
constexpr std::int32_t productKind = 0;
constexpr std::int32_t otherKind = 1;

bool execute(sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    // The message belongs to sqlite, so it is copied before being freed; the connection's own
    // error text stands in when none was given.
    const std::string reason = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return setLastError(reason);
}

}  // namespace

CZKIMDBWriter::~CZKIMDBWriter()
{
    Close();
}

bool CZKIMDBWriter::Create(const std::wstring& path)
{
    Close();
    const std::string file = zkos::wideToUtf8(path);
    // SQLITE_OPEN_CREATE would open an existing file with its old tables and rows. The result is
    // ignored because having no file there is the usual case.
    std::remove(file.c_str());
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // sqlite normally sets the handle even when opening fails; the error text is read from it,
        // and it still has to be closed.
        setLastError(file + ": " + sqlite3_errmsg(db_));
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    customSequence_ = 0;
    // The two marks are what DatabaseFile::Open checks before accepting a file. BEGIN comes after
    // them, so the schema and all later rows share the transaction that Close commits.
    return execute(db_, "PRAGMA application_id = " + std::to_string(detail::applicationId) +
                            "; PRAGMA user_version = " + std::to_string(detail::schemaVersion) + "; BEGIN;") &&
           execute(db_, detail::schemaSql);
}

// The values bind to the question marks by position, so their order must follow the SQL text and
// not the adder's parameter list.
template <typename... Values>
std::int64_t CZKIMDBWriter::insert(const char* sql, const Values&... values)
{
    if (!db_) {
        setLastError("no database is open");
        return 0;
    }
    Statement statement(db_, sql);
    if (!statement.BindAll(values...) || !statement.Run()) {
        setLastError(statement.ErrorText());
        return 0;
    }
    // An insert that copies from its owner's row inserts nothing without one.
    if (sqlite3_changes(db_) != 1) {
        setLastError("no such owner row");
        return 0;
    }
    return sqlite3_last_insert_rowid(db_);
}

bool CZKIMDBWriter::AddFloor(const std::wstring& name, const std::wstring& key)
{
    return insert("INSERT INTO floor(name, key) VALUES (?, ?)", name, key) != 0;
}

std::int64_t CZKIMDBWriter::AddTemplate(const std::wstring& name, std::uint32_t code,
                                        ZKIM::Product::EZKIMComponentType type)
{
    // A NULL parent marks a top-level template; readTemplates selects only those by code.
    return insert("INSERT INTO template(name, parent, code, comp_type) VALUES (?, NULL, ?, ?)", name, code,
                  static_cast<std::int32_t>(type));
}

std::int64_t CZKIMDBWriter::AddSubTemplate(std::int64_t templateId, const std::wstring& name,
                                           ZKIM::Product::EZKIMComponentType type)
{
    // The code is copied from the owner. The parent test keeps nesting to one level: if template 1
    // has sub-template 2, passing 2 as templateId selects no row, and insert returns 0 with "no
    // such owner row".
    return insert("INSERT INTO template(name, parent, code, comp_type)"
                  " SELECT ?, id, code, ? FROM template WHERE id = ? AND parent IS NULL",
                  name, static_cast<std::int32_t>(type), templateId);
}

std::int64_t CZKIMDBWriter::AddComponent(const SZKIMComponentRow& row)
{
    return insert("INSERT INTO component(guid, floor_key, attr_name, template_name, comp_type, code)"
                  " VALUES (?, ?, ?, ?, ?, ?)",
                  row.guidText, row.floorKey, row.attrName, row.templateName, static_cast<std::int32_t>(row.type),
                  row.code);
}

std::int64_t CZKIMDBWriter::AddPart(std::int64_t componentId, const std::wstring& partKey,
                                    const std::wstring& attrName, ZKIM::Product::EZKIMComponentType type)
{
    // The part takes GUID, floor key, template name and code from its owner. Unlike sub-templates,
    // the owner may itself be a part, and readComponents nests such rows to the same depth.
    return insert("INSERT INTO component(guid, floor_key, attr_name, template_name, comp_type, code, parent, part_key)"
                  " SELECT guid, floor_key, ?, template_name, ?, code, id, ? FROM component WHERE id = ?",
                  attrName, static_cast<std::int32_t>(type), partKey, componentId);
}

bool CZKIMDBWriter::AddProductProperty(EZKIMOwner owner, std::int64_t ownerId, std::uint32_t productType,
                                       std::uint32_t propId, const SZKIMPropValue& value)
{
    return insert("INSERT INTO prop(owner_kind, owner, kind, product_type, prop_id, text1, text2)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?)",
                  static_cast<std::int32_t>(owner), ownerId, productKind, productType, propId, value.first,
                  value.second) != 0;
}

bool CZKIMDBWriter::AddOtherProperty(EZKIMOwner owner, std::int64_t ownerId, std::uint32_t propId,
                                     const SZKIMPropValue& value)
{
    // The product type is a fixed 0 because the reader ignores that column for this kind.
    return insert("INSERT INTO prop(owner_kind, owner, kind, product_type, prop_id, text1, text2)"
                  " VALUES (?, ?, ?, 0, ?, ?, ?)",
                  static_cast<std::int32_t>(owner), ownerId, otherKind, propId, value.first, value.second) != 0;
}

bool CZKIMDBWriter::AddCustomAttribute(EZKIMOwner owner, std::int64_t ownerId, const ZKIMCustomAttribute& fields)
{
    // One number ties together the rows of one attribute and keeps the order of calls across all
    // owners. After Create, a first call with name and value writes two rows with sequence 1, and
    // the next call uses 2. An empty map writes no row but still uses up a number.
    const std::int64_t sequence = ++customSequence_;
    for (const auto& [field, text] : fields) {
        if (!insert("INSERT INTO custom_attr(owner_kind, owner, seq, field, text) VALUES (?, ?, ?, ?, ?)",
                    static_cast<std::int32_t>(owner), ownerId, sequence, field, text))
            return false;
    }
    return true;
}

bool CZKIMDBWriter::AddInstallItem(const SZKIMInstallItem& item)
{
    return insert("INSERT INTO install_item(floor_name, guid, attr_name, attr_text) VALUES (?, ?, ?, ?)",
                  item.floorName, item.guidText, item.attrName, item.attrText) != 0;
}

bool CZKIMDBWriter::Close()
{
    // Makes a second Close harmless, including the one in the destructor, and lets Create call it
    // on a new writer.
    if (!db_) return true;
    // Closing a connection with an open transaction rolls it back, so the commit must come first.
    // The close is tried even if the commit fails.
    const bool committed = execute(db_, "COMMIT");
    const bool closed = sqlite3_close(db_) == SQLITE_OK || setLastError(sqlite3_errmsg(db_));
    db_ = nullptr;
    return committed && closed;
}

}  // namespace ZKIMEXPIMP::Interface
