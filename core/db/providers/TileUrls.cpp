/*
 * Cuts a URL at the first slash, question mark or hash after the scheme.
 */
#include "core/db/providers/TileUrls.h"

namespace ZKSmartDB {

bool SplitUrlOrigin(const std::wstring& url, std::wstring& origin, std::wstring& rest)
{
    const std::size_t scheme = url.find(L"://");
    if (scheme == std::wstring::npos || scheme == 0)
        return false;
    const std::size_t end = url.find_first_of(L"/?#", scheme + 3);
    origin = url.substr(0, end);
    rest = end == std::wstring::npos ? std::wstring(L"/") : url.substr(end);
    if (rest.front() != L'/')
        rest.insert(0, L"/");
    return true;
}

}  // namespace ZKSmartDB
