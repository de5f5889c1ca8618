/*
 * Brings what a URL names into the project's resource folder and lets callers who want the same
 * path share one running task. The checks run in a fixed order, path, local copy, URL, accessor,
 * so a file already there succeeds even without a URL or cloud access. One mutex guards the
 * accessor, another the map of running fetches.
 */
#include "core/db/providers/detail/ProviderFetch.h"

#include "core/db/base/RuntimeInternals.h"
#include "core/db/providers/detail/NetAssetAccessor.h"
#include "core/db/readers/AssetFetch.h"
#include "core/db/store/transfer/ResPath.h"

namespace ZKSmartDB::detail {

namespace {

pplx::task<std::wstring> FetchRefused(const wchar_t* reason)
{
    return pplx::task_from_result(std::wstring(reason));
}

}  // namespace

void CProviderFetch::SetAccessor(std::shared_ptr<IZKDBAssetAccessor> accessor)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accessor = std::move(accessor);
}

std::shared_ptr<IZKDBAssetAccessor> CProviderFetch::accessor(ProjInternal* proj)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_accessor)
        return m_accessor;
    ProjMgrInternal* mgr = ProjMgrOf(proj);
    CZKDBNetAccess* net = mgr ? mgr->GetNetAccess() : nullptr;
    // Without cloud access nothing is stored, so a later call tries again; once made or set, the
    // accessor is reused.
    if (net)
        m_accessor = std::make_shared<CNetAssetAccessor>(*net);
    return m_accessor;
}

pplx::task<std::wstring> CProviderFetch::Fetch(ProjInternal* proj, const std::wstring& resPath,
                                               const std::wstring& url)
{
    if (resPath.empty())
        return FetchRefused(L"in path empty");
    if (resPath.front() != L'/' || !IsConfinedResPath(resPath))
        return FetchRefused(L"path leaves the resource folder");
    IZKDBResMgr* res = proj ? proj->GetResMgr() : nullptr;
    if (!res)
        return FetchRefused(L"no resource folder");
    if (!res->GetAbsPath(resPath).empty())
        return pplx::task_from_result(std::wstring());
    if (url.empty())
        return FetchRefused(L"in url empty");
    const std::shared_ptr<IZKDBAssetAccessor> through = accessor(proj);
    if (!through)
        return FetchRefused(L"not login");
    // The continuation holds its own reference, so the map and its mutex last until the fetch ends
    // even if this object goes first.
    const std::shared_ptr<SInFlight> inFlight = m_inFlight;
    // Held until the entry is in the map: the continuation of a very quick fetch waits for it, so
    // its erase cannot come before the emplace and leave a finished task behind.
    std::lock_guard<std::mutex> lock(inFlight->mutex);
    const auto running = inFlight->fetches.find(resPath);
    if (running != inFlight->fetches.end())
        return running->second;
    // The accessor is kept until its fetch ends; the continuation runs on the
    // scheduler, so it finds the entry made below.
    pplx::task<std::wstring> fetch =
        FetchIntoFile(*through, url, res->GetRootDir() + resPath).then([through, inFlight, resPath](const std::wstring& text) {
            std::lock_guard<std::mutex> done(inFlight->mutex);
            inFlight->fetches.erase(resPath);
            return text;
        });
    inFlight->fetches.emplace(resPath, fetch);
    return fetch;
}

}  // namespace ZKSmartDB::detail
