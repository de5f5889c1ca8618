/*
 * Text checks on resource paths, done without touching the file system.
 */
#include "core/db/store/transfer/ResPath.h"

namespace ZKSmartDB {

std::wstring ProjGuidOfResPath(const std::wstring& path)
{
    static const std::wstring marker = L"proj_";
    const auto start = path.find(marker);
    if (start == std::wstring::npos)
        return std::wstring();
    // For "/proj_a/b", start is 1, from is 6 and end is 7, which gives "a".
    const auto from = start + marker.size();
    const auto end = path.find(L'/', from);
    if (end == std::wstring::npos)
        return std::wstring();
    return path.substr(from, end - from);
}

bool IsConfinedResPath(const std::wstring& path)
{
    if (path.find(L'\\') != std::wstring::npos || path.find(L'\0') != std::wstring::npos)
        return false;
    std::size_t from = 0;
    // With <=, the segment after a final slash is visited too, and "" counts as one empty segment.
    // The last step sets from to size + 1, which ends the loop.
    while (from <= path.size()) {
        auto end = path.find(L'/', from);
        if (end == std::wstring::npos)
            end = path.size();
        const std::wstring segment = path.substr(from, end - from);
        if (segment == L"." || segment == L"..")
            return false;
        from = end + 1;
    }
    return true;
}

}  // namespace ZKSmartDB
