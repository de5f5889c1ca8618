#pragma once

// How a provider and its tile objects fetch what a URL names into the
// project's local copy: through the asset accessor given to the provider, or
// the project manager's cloud access without one. Shared by the provider
// and its tile objects; fetches run on any thread.
#include <memory>
#include <map>
#include <mutex>
#include <string>

#include <pplx/pplxtasks.h>

#include "core/db/readers/IZKDBAssetAccessor.h"

namespace ZKSmartDB {

class ProjInternal;

namespace detail {

class CProviderFetch
{
public:
    void SetAccessor(std::shared_ptr<IZKDBAssetAccessor> accessor);
    // The URL into resource path resPath ("/..." inside the resource root)
    // unless a copy is there; a fetch of a path already in flight waits for
    // that one. Empty on success, else the failure: "in path
    // empty", "path leaves the resource folder", "no resource folder", "in
    // url empty", "not login" (no cloud access), or the fetch's.
    pplx::task<std::wstring> Fetch(ProjInternal* proj, const std::wstring& resPath, const std::wstring& url);

private:
    std::shared_ptr<IZKDBAssetAccessor> accessor(ProjInternal* proj);

    std::mutex m_mutex;
    std::shared_ptr<IZKDBAssetAccessor> m_accessor;
    // The fetches in flight by resource path, dropped by their own continuations.
    struct SInFlight
    {
        std::mutex mutex;
        std::map<std::wstring, pplx::task<std::wstring>> fetches;
    };
    std::shared_ptr<SInFlight> m_inFlight = std::make_shared<SInFlight>();
};

}  // namespace detail
}  // namespace ZKSmartDB
