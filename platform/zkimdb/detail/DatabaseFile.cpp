#include "platform/zkimdb/detail/DatabaseFile.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/os/WideText.h"
#include "platform/zkimdb/detail/Schema.h"
#include "platform/zkimdb/detail/Statement.h"

namespace ZKIMEXPIMP::Interface::detail {
namespace {

constexpr const char* notOurs = "not a project database";

bool pragmaValue(sqlite3* db, const char* sql, std::int64_t& value)
{
    Statement pragma(db, sql);
    if (!pragma.Step()) return false;
    value = pragma.Integer(0);
    return true;
}

// Empty when the file reads whole, else sqlite's first finding. The full check
// also compares each index with its table, which a swapped index page leaves
// apart (lookups through it then find nothing); on a package of 50,000
// components and a million properties (93 MB) it takes some 3 s, the quick
// check 1 s.
std::string integrityProblem(sqlite3* db)
{
    Statement check(db, "PRAGMA integrity_check(1)");
    if (!check.Step()) return check.ErrorText();
    const std::wstring finding = check.Text(0);
    return finding == L"ok" ? std::string() : zkos::wideToUtf8(finding);
}

}  // namespace

DatabaseFile::~DatabaseFile()
{
    sqlite3_close(db_);
}

std::unique_ptr<DatabaseFile> DatabaseFile::Open(const std::string& path, bool readWrite, std::string& reason)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "file not found";
        return nullptr;
    }
    std::unique_ptr<DatabaseFile> file(new DatabaseFile);
    const int flags = readWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(path.c_str(), &file->db_, flags, nullptr) != SQLITE_OK) {
        reason = notOurs + std::string(": ") + sqlite3_errmsg(file->db_);
        return nullptr;
    }
    std::int64_t id = 0;
    std::int64_t version = 0;
    if (!pragmaValue(file->db_, "PRAGMA application_id", id) || id != applicationId ||
        !pragmaValue(file->db_, "PRAGMA user_version", version) || version < 1) {
        reason = notOurs;
        return nullptr;
    }
    if (version > schemaVersion) {
        reason = "newer version " + std::to_string(version);
        return nullptr;
    }
    const std::string problem = integrityProblem(file->db_);
    if (!problem.empty()) {
        reason = "damaged project database: " + problem;
        return nullptr;
    }
    Statement probe(file->db_, schemaProbeSql);
    if (probe.Failed()) {
        reason = "damaged project database: " + probe.ErrorText();
        return nullptr;
    }
    file->version_ = static_cast<long>(version);
    return file;
}

}  // namespace ZKIMEXPIMP::Interface::detail
