#pragma once

#include <string>

#include <pplx/pplxtasks.h>

namespace ZKSmartDB {

class ProjInternal;

namespace detail {

class CProviderFetch;

// Fetches one document of a layer into folder + document path (relative to
// the resource root) from base URL + request, unless it is there already.
pplx::task<std::wstring> FetchI3sDocument(CProviderFetch& fetch, ProjInternal* proj, const std::wstring& folder,
                                          const std::wstring& document, const std::wstring& baseUrl,
                                          const std::wstring& request);

}  // namespace detail
}  // namespace ZKSmartDB
