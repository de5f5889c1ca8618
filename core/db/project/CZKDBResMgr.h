#pragma once

// The loose files of one project below a resource root, the record of what
// must go up to or be deleted from the cloud resource store, and downloads
// of single files and whole server folders. Resource paths begin with "/";
// a path that would leave the root (".." or "." segments, backslashes) is
// refused wherever it comes from.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/db/base/RuntimeInternals.h"
#include "core/db/store/datastore/SZKDBChangeSet.h"
#include "core/db/store/datastore/SZKDBResChange.h"
#include "core/db/store/net/SZKDBPathFile.h"

namespace ZKSmartDB {

class CZKDBNetAccess;
class IZKDBProgressCall;

// Used from one thread at a time; the folder operations block it while the
// cloud client's tasks run.
class CZKDBResMgr : public ResMgrInternal
{
public:
    // Files per upload or download request.
    static constexpr std::size_t kBatchSize = 500;

    void SetOwner(ProjMgrInternal* owner) { m_owner = owner; }
    // Absolute, "/" separators, without a trailing separator.
    void SetRootDir(const std::wstring& root) { m_rootDir = root; }
    void SetProgressCall(IZKDBProgressCall* progress) { m_progress = progress; }

    std::wstring GetRootDir() override;
    std::wstring GetAbsPath(const std::wstring& resPath) override;
    bool AddResFile(const std::wstring& sourceFile, const std::wstring& resPath) override;
    bool AddResDir(const std::wstring& sourceDir, const std::wstring& resDir) override;
    pplx::task<std::wstring> DownloadRes(const std::wstring& resPath, const std::wstring& url) override;
    pplx::task<std::wstring> DownloadResEx(const std::wstring& resPath, const std::wstring& baseUrl,
                                           const std::wstring& requestPath) override;
    pplx::task<std::wstring> DownloadResAry(const std::wstring& resPath) override;
    pplx::task<std::wstring> QuickDownloadResAry(const std::wstring& resPath) override;
    bool SyncResDir(const std::wstring& serverDir) override;
    bool SyncResDirEx(const std::wstring& serverDir, const std::vector<std::wstring>& excluded) override;
    bool QuickSyncResDir(const std::wstring& serverDir) override;
    bool MarkResChanged(const std::wstring& resPath) override;
    // Deletes the local file and records the deletion; false for a path that leaves the root.
    bool RemoveRes(const std::wstring& resPath) override;
    bool CheckResDir(const std::wstring& resDir, const std::set<std::wstring>& keep) override;
    bool UploadResChange(const SZKDBResChange& change, bool quick) override;

    // The pending changes into the change sets by project; the record is
    // kept until ClearResChange, once the stores have taken them.
    void CollectResChange(std::map<ZKSmartFormat::SZKFTGuid, SZKDBChangeSet>& changeSets) const;
    void ClearResChange();
    const SZKDBResChange& GetResChange() const { return m_change; }

private:
    CZKDBNetAccess* net() const;
    void setLastError(const std::wstring& text) const;
    // Waits; an error text goes to the last-error text.
    bool finished(pplx::task<std::wstring> request) const;
    // The local file of a resource path; empty for a path that leaves the root.
    std::wstring localFile(const std::wstring& resPath) const;
    // Null with target set for a resource to fetch; else the download's answer: why it
    // cannot be fetched, or "" for one that is local already.
    const wchar_t* localTarget(const std::wstring& resPath, std::wstring& target);
    // The checks every download of one resource makes, then fetch(target) for a resource not yet local.
    pplx::task<std::wstring> downloadOnce(const std::wstring& resPath, const std::wstring& url,
                                          const std::function<pplx::task<std::wstring>(const std::wstring&)>& fetch);
    // The same for a download through the listed-file requests, which need a login.
    pplx::task<std::wstring> downloadListedOnce(
        const std::wstring& resPath,
        const std::function<pplx::task<std::wstring>(CZKDBNetAccess&, const std::wstring&)>& fetch);
    bool syncFolder(const std::wstring& serverDir, const std::vector<std::wstring>& excluded, bool quick);
    bool downloadPathFiles(const std::vector<SZKDBPathFile>& entries, bool checkMd5);
    bool uploadBatch(std::vector<std::wstring>& paths, std::vector<std::wstring>& files, bool quick);
    // The bytes of every file of the project folder.
    std::int64_t projectBytes(const std::wstring& projGuidText) const;

    ProjMgrInternal* m_owner = nullptr;
    std::wstring m_rootDir;
    SZKDBResChange m_change;
    IZKDBProgressCall* m_progress = nullptr;
};

}  // namespace ZKSmartDB
