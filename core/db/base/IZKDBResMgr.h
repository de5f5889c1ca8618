#pragma once

// The loose files of one project below its resource root, their pending
// uploads and deletions, and their download from the cloud. Resource paths
// begin with "/proj_<guid>/" and are relative to the root.
#include <set>
#include <string>
#include <vector>

#include <pplx/pplxtasks.h>

namespace ZKSmartDB {

// Tasks complete with "" on success, else with the error text.
class IZKDBResMgr
{
public:
    virtual std::wstring GetRootDir() = 0;
    // Root + path when that file exists, else "".
    virtual std::wstring GetAbsPath(const std::wstring& resPath) = 0;
    virtual bool AddResFile(const std::wstring& sourceFile, const std::wstring& resPath) = 0;
    virtual bool AddResDir(const std::wstring& sourceDir, const std::wstring& resDir) = 0;
    virtual pplx::task<std::wstring> DownloadRes(const std::wstring& resPath, const std::wstring& url) = 0;
    virtual pplx::task<std::wstring> DownloadResEx(const std::wstring& resPath, const std::wstring& baseUrl,
                                                   const std::wstring& requestPath) = 0;
    virtual pplx::task<std::wstring> DownloadResAry(const std::wstring& resPath) = 0;
    virtual pplx::task<std::wstring> QuickDownloadResAry(const std::wstring& resPath) = 0;
    virtual bool SyncResDir(const std::wstring& serverDir) = 0;
    virtual bool SyncResDirEx(const std::wstring& serverDir, const std::vector<std::wstring>& excluded) = 0;
    virtual bool QuickSyncResDir(const std::wstring& serverDir) = 0;
    virtual bool MarkResChanged(const std::wstring& resPath) = 0;
    virtual bool RemoveRes(const std::wstring& resPath) = 0;
    virtual bool CheckResDir(const std::wstring& resDir, const std::set<std::wstring>& keep) = 0;
    virtual ~IZKDBResMgr() = default;
};

}  // namespace ZKSmartDB
