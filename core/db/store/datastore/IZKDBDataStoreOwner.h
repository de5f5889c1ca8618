#pragma once

#include <cstdint>
#include <string>

#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDB {

class CZKDBNetAccess;
struct SZKDBResChange;

// What a project data store needs of the project that embeds it: the
// project's identity, the cloud client and last-error text of its project
// manager, and its resource manager.
class IZKDBDataStoreOwner
{
public:
    virtual ZKSmartFormat::SZKFTGuid GetGuid() const = 0;
    // Root folder of the project folders ("/" separators).
    virtual std::wstring GetRootDir() const = 0;
    virtual CZKDBNetAccess* GetNetAccess() const = 0;
    virtual void SetLastError(const std::wstring& text) = 0;
    // The project's new upload history from the server, for the open project of this GUID.
    virtual void SetHistory(std::int64_t history) = 0;

    // Resource manager: uploads a change record (deletions first); the quick
    // form uploads without listing what the server has.
    virtual bool UploadResChange(const SZKDBResChange& change, bool quick) = 0;
    // Downloads a server resource folder ("/proj_<guid>/"), leaving files
    // whose MD5 already matches; the quick form fetches every file.
    virtual bool SyncResDir(const std::wstring& folder) = 0;
    virtual bool QuickSyncResDir(const std::wstring& folder) = 0;

protected:
    ~IZKDBDataStoreOwner() = default;
};

}  // namespace ZKSmartDB
