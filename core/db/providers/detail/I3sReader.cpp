/*
 * Downloads one layer document through the resource manager and reports by text, which is empty
 * when a copy is already there and a reason when no download can start.
 */
#include "core/db/providers/detail/I3sReader.h"

#include "core/db/base/IZKDBResMgr.h"
#include "core/db/providers/ProviderPaths.h"

namespace ZKSmartDB::detail {

pplx::task<std::wstring> FetchI3sDocument(IZKDBResMgr* res, const std::wstring& folder, const std::wstring& document,
                                          const std::wstring& baseUrl, const std::wstring& request)
{
    if (document.empty())
        return pplx::task_from_result(std::wstring(L"in path empty"));
    if (!res)
        return pplx::task_from_result(std::wstring(L"no resource folder"));
    const std::wstring local = folder + document;
    // A non-empty absolute path counts as an existing copy, so nothing is requested.
    if (!res->GetAbsPath(local).empty())
        return pplx::task_from_result(std::wstring());
    return res->DownloadResEx(local, baseUrl, EscapeRequestPath(request));
}

}  // namespace ZKSmartDB::detail
