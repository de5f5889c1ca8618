/*
 * Turns the names found in tileset and layer documents into relative paths, refusing those that
 * climb above the provider's folder, and builds and recognises that folder's own path. The folder
 * that ContentDir cuts from a resolved path has the form ResolveContentPath takes as its base. All
 * of it is text work that touches no file and keeps no state.
 */
#include "core/db/providers/detail/ProviderPaths.h"

#include <algorithm>
#include <vector>

#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

// Appends the segments of a "/" path, resolving "." and ".."; false when a
// ".." has no folder left to remove.
bool pushSegments(const std::wstring& path, std::vector<std::wstring>& segments)
{
    std::size_t from = 0;
    // The bound includes size(), so an empty path or a trailing "/" gives one more, empty segment,
    // which is skipped.
    while (from <= path.size()) {
        std::size_t end = path.find(L'/', from);
        if (end == std::wstring::npos)
            end = path.size();
        const std::wstring segment = path.substr(from, end - from);
        from = end + 1;
        if (segment.empty() || segment == L".")
            continue;
        if (segment == L"..") {
            if (segments.empty())
                return false;
            segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    return true;
}

}  // namespace

bool ResolveContentPath(const std::wstring& uri, const std::wstring& baseDir, std::wstring& resolved)
{
    std::wstring text = CZKTLStrTool::WithForwardSlashes(uri);
    // For a text of blanks only, the search gives npos; min turns that into the length, and the
    // emptied text is refused below.
    text.erase(0, std::min(text.find_first_not_of(L' '), text.size()));
    if (text.find(L'\0') != std::wstring::npos)
        return false;
    // Cut before the scheme test, or the ":" in "a.json?t=1:2" would count as one.
    text = text.substr(0, text.find_first_of(L"?#"));
    if (text.empty() || text.front() == L'/')
        return false;
    const std::size_t colon = text.find(L':');
    // "a:b/c" is refused and "a/b:c" passes; without a "/" the second find gives npos, so a ":"
    // anywhere refuses.
    if (colon != std::wstring::npos && colon < text.find(L'/'))
        return false;
    std::vector<std::wstring> segments;
    // Both go onto one stack, so ".." can remove base folders: "../c.json" in "a/b" gives
    // "a/c.json", while a third ".." fails. An empty result would name the folder itself.
    if (!pushSegments(baseDir, segments) || !pushSegments(text, segments) || segments.empty())
        return false;
    std::wstring joined;
    CZKTLStrTool::MakeStrAryToStr(segments, joined, L"/");
    resolved = joined;
    return true;
}

std::wstring ContentDir(const std::wstring& resolved)
{
    const std::size_t cut = resolved.rfind(L'/');
    return cut == std::wstring::npos ? std::wstring() : resolved.substr(0, cut);
}

std::wstring CutAtExtension(const std::wstring& path)
{
    const std::size_t dot = path.rfind(L'.');
    const std::size_t slash = path.rfind(L'/');
    // A dot before the last "/" belongs to a folder: "v1.2/node" stays whole.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::wstring CutAtLastSegment(const std::wstring& path)
{
    const std::size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? path : path.substr(0, slash);
}

std::wstring ProviderFolder(const std::wstring& projFolder, const std::wstring& word, const std::wstring& guidText)
{
    return L"/" + projFolder + L"/" + word + L"/" + guidText;
}

bool IsProviderFolder(const std::wstring& path, const std::wstring& projFolder, const std::wstring& word,
                      const std::wstring& guidText)
{
    // With an empty GUID the parent shared by other providers' folders could match.
    if (projFolder.empty() || word.empty() || guidText.empty())
        return false;
    std::wstring folder = path;
    if (!folder.empty() && folder.back() == L'/')
        folder.pop_back();
    return folder == ProviderFolder(projFolder, word, guidText);
}

}  // namespace ZKSmartDB
