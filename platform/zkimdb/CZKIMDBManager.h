#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/zkimdb/ZKIMDBObjects.h"

namespace ZKIMEXPIMP::Interface {

namespace detail {
class DatabaseFile;
class RWProjectObject;
}  // namespace detail

// Binds the attribute database of a project-data package (our own sqlite file,
// see CZKIMDBWriter) and hands out its project object.
class CZKIMDBManager
{
public:
    // The template database, the two configuration files and the upgrade folder
    // are not used: the file format and its one version are built in.
    CZKIMDBManager(const std::wstring& templateDb, const std::wstring& loadConfig, const std::wstring& saveConfig,
                   const std::wstring& upgradeFolder);
    ~CZKIMDBManager();
    CZKIMDBManager(const CZKIMDBManager&) = delete;
    CZKIMDBManager& operator=(const CZKIMDBManager&) = delete;

    // Opens the database (read-only unless `readWrite`) and gives its project
    // object. False, with the reason in `text` ("file not found", "not a project
    // database", "newer version N", "damaged project database: ...", "a
    // database is already bound"). The product type selects nothing: property
    // readers name theirs.
    bool BoundZKIMRWProjectObject(std::uint32_t productType, const std::wstring& dbPath, std::wstring& text,
                                  IZKIMRWProjectObject*& project, bool readWrite);
    // True when the bound database is of the current version (the only one).
    bool UpgradeDatabase();
    // Null when nothing is bound or the project object was released.
    IZKIMRWProjectObject* GetBoundZKIMRWProjectObjectPtr() const;
    // Ends the project object and closes the database.
    void ReleaseDBMemory();

private:
    std::unique_ptr<detail::DatabaseFile> database_;
    std::unique_ptr<detail::RWProjectObject> project_;
};

}  // namespace ZKIMEXPIMP::Interface
