// The provider's cache of service files: a file is fetched when it is
// missing or older than its maximum age, requests for one file share one
// fetch, a failed refresh keeps the old copy, and no fetch takes longer than
// the provider's time-out.
#include <filesystem>

#include "core/db/base/RuntimeInternals.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "core/db/providers/detail/SZKDBTileProviderData.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

constexpr const wchar_t* kRefreshSuffix = L".refresh";

// A missing or unreadable file sets the error code instead of throwing and counts as stale, so it
// gets fetched. The comparison is strict: with a maximum age of 60 seconds a file written 59
// seconds ago is fresh, one written 60 seconds ago is not.
bool IsFresh(const std::wstring& absPath, std::chrono::seconds maxAge)
{
    std::error_code error;
    const auto written = std::filesystem::last_write_time(CZKTLStrTool::CvtWStrToUtf8(absPath), error);
    return !error && std::filesystem::file_time_type::clock::now() - written < maxAge;
}

struct SCacheFetch
{
    ProjInternal* proj;
    detail::CProviderFetch& fetch;
    detail::CFetchDeadline& deadline;
};

pplx::task<std::wstring> Download(const SCacheFetch& through, const std::wstring& relPath, const std::wstring& url)
{
    return through.deadline.Within(through.fetch.Fetch(through.proj, relPath, url));
}

// The new copy comes beside the old one and replaces it only when complete;
// the old copy serves while the service cannot be reached.
pplx::task<std::wstring> Refresh(const SCacheFetch& through, IZKDBResMgr& res, const std::wstring& relPath,
                                 const std::wstring& cached, const std::wstring& url)
{
    const std::wstring refresh = relPath + kRefreshSuffix;
    const std::wstring leftover = res.GetAbsPath(refresh);
    if (!leftover.empty())
        CZKTLFileTool::DeleteIfExsit(leftover);
    IZKDBResMgr* resources = &res;
    // Taking the task instead of its text makes the continuation run after a failed download too;
    // get() then rethrows here, where it is caught. The resource manager is captured as a pointer
    // and must outlive the fetch.
    return Download(through, refresh, url).then([resources, refresh, cached](const pplx::task<std::wstring>& done) {
        std::wstring text;
        try {
            text = done.get();
        } catch (const std::exception&) {
            text = L"refresh failed";
        }
        const std::wstring fresh = resources->GetAbsPath(refresh);
        if (text.empty() && !fresh.empty())
            CZKTLFileTool::RenameFile(fresh, cached);
        // Empty text means success to the caller. A failed refresh reports it too, as the old copy
        // still serves; that copy's write time is unchanged, so the next request tries again.
        return std::wstring();
    });
}

}  // namespace

std::wstring CZKDBModTileProvider::GetAbsPath(const std::wstring& relPath) const
{
    IZKDBResMgr* res = m_provider->proj ? m_provider->proj->GetResMgr() : nullptr;
    return res ? res->GetAbsPath(relPath) : std::wstring();
}

void CZKDBModTileProvider::DropCacheFile(const std::wstring& relPath) const
{
    const std::wstring file = GetAbsPath(relPath);
    if (!file.empty())
        CZKTLFileTool::DeleteIfExsit(file);
}

void CZKDBModTileProvider::SetRequestTimeout(std::chrono::milliseconds limit)
{
    m_provider->deadline->SetLimit(limit);
}

void CZKDBModTileProvider::SetAssetAccessor(std::shared_ptr<IZKDBAssetAccessor> accessor)
{
    m_provider->fetch->SetAccessor(std::move(accessor));
}

pplx::task<std::wstring> CZKDBModTileProvider::FetchCacheFile(const std::wstring& relPath, const std::wstring& url,
                                                              std::chrono::seconds maxAge)
{
    IZKDBResMgr* res = m_provider->proj ? m_provider->proj->GetResMgr() : nullptr;
    if (!res)
        return pplx::task_from_result(std::wstring(L"no resource manager"));
    const std::wstring cached = res->GetAbsPath(relPath);
    if (!cached.empty() && IsFresh(cached, maxAge))
        return pplx::task_from_result(std::wstring());

    // The clean-up below shares ownership of the table and does not touch the provider, which may
    // be gone when the fetch ends.
    const std::shared_ptr<SZKDBFetchTable> table = m_provider->fetchTable;
    pplx::task<std::wstring> fetch;
    std::uint64_t id = 0;
    {
        // Held from the lookup to the insertion, so two callers cannot both miss the entry and
        // start the same fetch.
        std::lock_guard<std::mutex> lock(table->mutex);
        const auto running = table->fetches.find(relPath);
        // The path alone is the key: a caller joins the running fetch even if its URL or maximum
        // age differs.
        if (running != table->fetches.end())
            return running->second.task;
        const SCacheFetch through{m_provider->proj, *m_provider->fetch, *m_provider->deadline};
        fetch = cached.empty() ? Download(through, relPath, url) : Refresh(through, *res, relPath, cached, url);
        id = table->nextId++;
        table->fetches[relPath] = {id, fetch};
    }
    // Attached after the lock is released, since it takes the same non-recursive mutex, and after
    // the entry is stored, so that it cannot run before there is something to erase.
    fetch.then([table, relPath, id](const pplx::task<std::wstring>&) {
        std::lock_guard<std::mutex> lock(table->mutex);
        const auto entry = table->fetches.find(relPath);
        // The id keeps a late clean-up from erasing another fetch of the same path, say id 6 when
        // its own was 5.
        if (entry != table->fetches.end() && entry->second.id == id)
            table->fetches.erase(entry);
    });
    return fetch;
}

}  // namespace ZKSmartDB
