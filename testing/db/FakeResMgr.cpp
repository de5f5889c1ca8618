/*
 * Serves resources from a folder on disk where downloads are expected. The download calls share
 * one helper that logs the path and answers with a finished task: an empty string when the file
 * exists, an error text otherwise. Adding, marking and removing a resource note its path and MD5
 * in one change record, while an upload just appends the record it receives to a list.
 */
#include "testing/db/FakeResMgr.h"

#include <filesystem>

#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB::testing {

std::wstring FakeResMgr::GetAbsPath(const std::wstring& resPath)
{
    // The two parts are joined as plain text, so the separator has to come from one of them. A
    // folder counts as missing, like an absent path.
    const std::wstring path = rootDir_ + resPath;
    return std::filesystem::is_regular_file(path) ? path : std::wstring();
}

bool FakeResMgr::AddResFile(const std::wstring& sourceFile, const std::wstring& resPath)
{
    const std::filesystem::path target = rootDir_ + resPath;
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (!std::filesystem::copy_file(sourceFile, target, std::filesystem::copy_options::overwrite_existing, error))
        return false;
    return MarkResChanged(resPath);
}

pplx::task<std::wstring> FakeResMgr::present(const std::wstring& resPath)
{
    {
        std::lock_guard<std::mutex> lock(downloadsMutex_);
        downloads.push_back(resPath);
    }
    return pplx::task_from_result(GetAbsPath(resPath).empty() ? std::wstring(L"resource missing") : std::wstring());
}

pplx::task<std::wstring> FakeResMgr::DownloadRes(const std::wstring& resPath, const std::wstring&)
{
    return present(resPath);
}

pplx::task<std::wstring> FakeResMgr::DownloadResEx(const std::wstring& resPath, const std::wstring&,
                                                    const std::wstring&)
{
    return present(resPath);
}

pplx::task<std::wstring> FakeResMgr::DownloadResAry(const std::wstring& resPath)
{
    return present(resPath);
}

pplx::task<std::wstring> FakeResMgr::QuickDownloadResAry(const std::wstring& resPath)
{
    return present(resPath);
}

bool FakeResMgr::MarkResChanged(const std::wstring& resPath)
{
    const std::wstring path = GetAbsPath(resPath);
    if (path.empty())
        return false;
    change.RecordUpload(resPath, CZKTLStrTool::CalcFileMd5(path));
    return true;
}

bool FakeResMgr::RemoveRes(const std::wstring& resPath)
{
    const std::wstring path = GetAbsPath(resPath);
    // The hash has to be taken while the file still exists, so the record comes before the
    // removal. A resource that is already gone is recorded with an empty hash.
    change.RecordDelete(resPath, path.empty() ? std::wstring() : CZKTLStrTool::CalcFileMd5(path));
    std::error_code error;
    std::filesystem::remove(rootDir_ + resPath, error);
    return true;
}

bool FakeResMgr::UploadResChange(const SZKDBResChange& record, bool)
{
    uploaded.push_back(record);
    return true;
}

}  // namespace ZKSmartDB::testing
