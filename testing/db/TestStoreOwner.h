#pragma once

#include <cstdint>
#include <string>

#include "core/db/store/datastore/IZKDBDataStoreOwner.h"
#include "core/db/store/datastore/SZKDBResChange.h"

namespace ZKSmartDB::testing {

// The project a data store belongs to, standing in for the project object
// with its project manager and resource manager: it keeps the last-error
// text and history, and moves resource files with the cloud client between
// the root folder and the service.
class TestStoreOwner : public IZKDBDataStoreOwner
{
public:
    TestStoreOwner(CZKDBNetAccess* net, std::wstring rootDir, ZKSmartFormat::SZKFTGuid guid);

    ZKSmartFormat::SZKFTGuid GetGuid() const override { return guid_; }
    std::wstring GetRootDir() const override { return rootDir_; }
    CZKDBNetAccess* GetNetAccess() const override { return net_; }
    void SetLastError(const std::wstring& text) override { lastError = text; }
    void SetHistory(std::int64_t value) override { history = value; }
    bool UploadResChange(const SZKDBResChange& change, bool quick) override;
    bool SyncResDir(const std::wstring& folder) override { return syncFolder(folder, false); }
    bool QuickSyncResDir(const std::wstring& folder) override { return syncFolder(folder, true); }

    std::wstring lastError;
    std::int64_t history = 0;
    // Every change record handed over, with its quick flag.
    int resUploads = 0;
    SZKDBResChange lastResChange;
    bool lastQuick = false;

private:
    bool syncFolder(const std::wstring& folder, bool quick);
    bool finished(const std::wstring& text);

    CZKDBNetAccess* net_;
    std::wstring rootDir_;
    ZKSmartFormat::SZKFTGuid guid_;
};

}  // namespace ZKSmartDB::testing
