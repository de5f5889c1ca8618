#include "core/db/providers/TileUrls.h"

#include <cstring>

#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

std::wstring EscapeQueryValue(const std::wstring& value)
{
    static const char* const hex = "0123456789ABCDEF";
    // Unreserved characters and the delimiters that cannot end a query value.
    static const char* const kept = "-._~!$'()*,;:@/?";
    std::string escaped;
    for (const unsigned char c : CZKTLStrTool::CvtWStrToUtf8(value)) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum || (c != 0 && c < 0x80 && std::strchr(kept, c))) {
            escaped += char(c);
            continue;
        }
        escaped += '%';
        escaped += hex[c >> 4];
        escaped += hex[c & 15];
    }
    return CZKTLStrTool::CvtUtf8ToWStr(escaped);
}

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
