#include "testing/db/FakeResMgr.h"

#include <filesystem>

#include "core/db/store/transfer/FileFetch.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB::testing {

std::wstring FakeResMgr::GetAbsPath(const std::wstring& resPath)
{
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

std::vector<std::wstring> FakeResMgr::Downloads() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return downloads_;
}

pplx::task<std::wstring> FakeResMgr::present(const std::wstring& resPath)
{
    std::lock_guard<std::mutex> lock(mutex_);
    downloads_.push_back(resPath);
    return pplx::task_from_result(GetAbsPath(resPath).empty() ? std::wstring(L"resource missing") : std::wstring());
}

pplx::task<std::wstring> FakeResMgr::fetch(const std::wstring& resPath, const std::wstring& origin,
                                            const std::wstring& rest)
{
    ZKSmartTool::CZKTLRestServ* client = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        downloads_.push_back(resPath);
        auto& slot = clients_[origin];
        if (!slot) {
            slot = std::make_unique<ZKSmartTool::CZKTLRestServ>();
            try {
                slot->SetBaseUri(origin, 30);
            } catch (const std::exception&) {
                clients_.erase(origin);
                return pplx::task_from_result(std::wstring(L"bad url"));
            }
        }
        client = slot.get();
    }
    const std::filesystem::path target = rootDir_ + resPath;
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    return FetchFileInPlace(*client, rest, target.wstring(), std::wstring());
}

pplx::task<std::wstring> FakeResMgr::DownloadRes(const std::wstring& resPath, const std::wstring& url)
{
    if (!fetchUrls)
        return present(resPath);
    const std::size_t scheme = url.find(L"://");
    const std::size_t path = scheme == std::wstring::npos ? scheme : url.find(L'/', scheme + 3);
    if (path == std::wstring::npos)
        return pplx::task_from_result(std::wstring(L"bad url"));
    return fetch(resPath, url.substr(0, path), url.substr(path));
}

pplx::task<std::wstring> FakeResMgr::DownloadResEx(const std::wstring& resPath, const std::wstring& origin,
                                                    const std::wstring& rest)
{
    return fetchUrls ? fetch(resPath, origin, rest) : present(resPath);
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
