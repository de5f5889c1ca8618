/*
 * Checks an href joined with its suffix by peeling the leading steps off a working copy while
 * counting down the folders of the base. The resolved path is then built by TriRelPath from the
 * unpeeled text, so the loop only decides whether the href is accepted.
 */
#include "core/tool/formats/i3s/detail/I3sHref.h"

#include <algorithm>

#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool::i3s {
namespace {

std::size_t folderDepth(const std::wstring& base)
{
    std::size_t depth = 0;
    std::size_t start = 0;
    while (start <= base.size()) {
        const std::size_t end = std::min(base.find(L'/', start), base.size());
        if (end > start)
            ++depth;
        start = end + 1;
    }
    return depth;
}

void dropLeadingSpaces(std::wstring& text)
{
    // For text made of spaces alone find_first_not_of gives npos, and the min with size() turns
    // that into erasing everything.
    text.erase(0, std::min(text.find_first_not_of(L' '), text.size()));
}

bool hasDotSegment(const std::wstring& path)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(L'/', start), path.size());
        const std::wstring segment = path.substr(start, end - start);
        if (segment == L"." || segment == L"..")
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool resolveHref(const std::wstring& href, const std::wstring& suffix, const std::wstring& base,
                 std::wstring& resolved)
{
    std::wstring rest = href + suffix;
    // The explicit length 3 keeps the NUL in the search set; a plain literal would end before it.
    if (rest.find_first_of(std::wstring(L"\\:\0", 3)) != std::wstring::npos)
        return false;
    std::size_t depth = folderDepth(base);
    for (;;) {
        dropLeadingSpaces(rest);
        if (CZKTLStrTool::IsPrefixStr(rest, L"./")) {
            rest.erase(0, 2);
        } else if (CZKTLStrTool::IsPrefixStr(rest, L"../")) {
            if (depth == 0)
                return false;
            --depth;
            rest.erase(0, 3);
        } else {
            break;
        }
    }
    // A bare ".." has no slash, so the loop above leaves it for hasDotSegment to refuse.
    if (CZKTLStrTool::IsPrefixStr(rest, L"/") || hasDotSegment(rest))
        return false;
    resolved = CZKTLStrTool::TriRelPath(href + suffix, base);
    return true;
}

}  // namespace ZKSmartTool::i3s
