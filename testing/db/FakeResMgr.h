#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/db/base/RuntimeInternals.h"
#include "core/db/store/datastore/SZKDBResChange.h"

namespace ZKSmartDB::testing {

// The resources of a project as plain files below a root folder: a download
// succeeds when the file is there. Uploads are recorded, never sent.
class FakeResMgr : public ResMgrInternal
{
public:
    explicit FakeResMgr(std::wstring rootDir) : rootDir_(std::move(rootDir)) {}

    std::wstring GetRootDir() override { return rootDir_; }
    std::wstring GetAbsPath(const std::wstring& resPath) override;
    bool AddResFile(const std::wstring& sourceFile, const std::wstring& resPath) override;
    bool AddResDir(const std::wstring&, const std::wstring&) override { return true; }
    pplx::task<std::wstring> DownloadRes(const std::wstring& resPath, const std::wstring&) override;
    pplx::task<std::wstring> DownloadResEx(const std::wstring& resPath, const std::wstring&,
                                           const std::wstring&) override;
    pplx::task<std::wstring> DownloadResAry(const std::wstring& resPath) override;
    pplx::task<std::wstring> QuickDownloadResAry(const std::wstring& resPath) override;
    bool SyncResDir(const std::wstring&) override { return true; }
    bool SyncResDirEx(const std::wstring&, const std::vector<std::wstring>&) override { return true; }
    bool QuickSyncResDir(const std::wstring&) override { return true; }
    bool MarkResChanged(const std::wstring& resPath) override;
    bool RemoveRes(const std::wstring& resPath) override;
    bool CheckResDir(const std::wstring&, const std::set<std::wstring>&) override { return true; }
    bool UploadResChange(const SZKDBResChange& change, bool) override;

    SZKDBResChange change;
    std::vector<SZKDBResChange> uploaded;
    // Paths asked for through the downloads, in order; downloads may be asked for from any thread.
    std::vector<std::wstring> downloads;

private:
    std::mutex downloadsMutex_;
    pplx::task<std::wstring> present(const std::wstring& resPath);

    std::wstring rootDir_;
};

}  // namespace ZKSmartDB::testing
