/*
 * Opens one attribute database at a time and lends out the project object built on its handle. A
 * successful bind fills both members; a failed one leaves them empty, so another path can be
 * tried. Releasing only the project object keeps the database bound, and a new bind is refused
 * until ReleaseDBMemory has run.
 */
#include "platform/zkimdb/CZKIMDBManager.h"

#include <algorithm>

#include "platform/os/WideText.h"
#include "platform/zkimdb/detail/DatabaseFile.h"
#include "platform/zkimdb/detail/RWProjectObject.h"
#include "platform/zkimdb/detail/Schema.h"

namespace ZKIMEXPIMP::Interface {

CZKIMDBManager::CZKIMDBManager(const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&)
{
}

CZKIMDBManager::~CZKIMDBManager()
{
    ReleaseDBMemory();
}

bool CZKIMDBManager::BoundZKIMRWProjectObject(std::uint32_t, const std::wstring& dbPath, std::wstring& text,
                                              IZKIMRWProjectObject*& project, bool readWrite)
{
    project = nullptr;
    if (database_) {
        text = L"a database is already bound";
        return false;
    }
    std::string path = zkos::wideToUtf8(dbPath);
    // A backslash is an ordinary file name character on POSIX systems, so Windows-style separators
    // would make the file check fail.
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string reason;
    database_ = detail::DatabaseFile::Open(path, readWrite, reason);
    if (!database_) {
        text = zkos::utf8ToWide(reason);
        return false;
    }
    project_ = std::make_unique<detail::RWProjectObject>(database_->Handle());
    project = project_.get();
    text.clear();
    return true;
}

bool CZKIMDBManager::UpgradeDatabase()
{
    return database_ && database_->Version() == detail::schemaVersion;
}

IZKIMRWProjectObject* CZKIMDBManager::GetBoundZKIMRWProjectObjectPtr() const
{
    return project_ && !project_->Released() ? project_.get() : nullptr;
}

void CZKIMDBManager::ReleaseDBMemory()
{
    // The project object and its collections hold the raw sqlite handle, so they go before the
    // database closes it.
    project_.reset();
    database_.reset();
}

}  // namespace ZKIMEXPIMP::Interface
