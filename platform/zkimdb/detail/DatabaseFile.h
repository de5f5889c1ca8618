#pragma once

#include <memory>
#include <string>

struct sqlite3;

namespace ZKIMEXPIMP::Interface::detail {

// An open attribute database, checked to be ours, of our version and whole.
class DatabaseFile
{
public:
    ~DatabaseFile();
    DatabaseFile(const DatabaseFile&) = delete;
    DatabaseFile& operator=(const DatabaseFile&) = delete;

    // The database, or null with the reason.
    static std::unique_ptr<DatabaseFile> Open(const std::string& path, bool readWrite, std::string& reason);

    sqlite3* Handle() const { return db_; }
    long Version() const { return version_; }

private:
    DatabaseFile() = default;

    sqlite3* db_ = nullptr;
    long version_ = 0;
};

}  // namespace ZKIMEXPIMP::Interface::detail
