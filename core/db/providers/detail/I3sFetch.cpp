/*
 * Joins a layer document's local path and its escaped URL and leaves the rest, the look for an
 * existing copy included, to CProviderFetch.
 */
#include "core/db/providers/detail/I3sFetch.h"

#include "core/db/providers/detail/ProviderFetch.h"
#include "core/tool/util/UrlEscape.h"

namespace ZKSmartDB::detail {

pplx::task<std::wstring> FetchI3sDocument(CProviderFetch& fetch, ProjInternal* proj, const std::wstring& folder,
                                          const std::wstring& document, const std::wstring& baseUrl,
                                          const std::wstring& request)
{
    // With a folder in front, an empty name would pass Fetch's own test for an empty path.
    if (document.empty())
        return pplx::task_from_result(std::wstring(L"in path empty"));
    return fetch.Fetch(proj, folder + document, baseUrl + ZKSmartTool::EscapeRequestPath(request));
}

}  // namespace ZKSmartDB::detail
