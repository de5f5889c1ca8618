/*
 * Resolves a document's uri against the document's folder, after checking that the path is
 * relative and does not climb above the root.
 */
#include "core/tool/formats/builder/detail/RootRelativePath.h"

#include <algorithm>

#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool::detail {
namespace {

bool isAbsolute(const std::wstring& path)
{
    return (!path.empty() && path.front() == L'/') || CZKTLFileTool::StartWithDrive(path);
}

// Walks the "/"-separated segments; false as soon as ".." leaves the root.
bool staysUnderRoot(const std::wstring& path)
{
    // Counts the folders below the root: "/a/" + "../x" goes 1, 0, 1 and passes, while "/a/" +
    // "../../x" reaches -1 and fails. Empty and "." segments do not count.
    int depth = 0;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        const std::size_t end = std::min(path.find(L'/', begin), path.size());
        const std::wstring segment = path.substr(begin, end - begin);
        if (segment == L"..") {
            if (--depth < 0)
                return false;
        } else if (!segment.empty() && segment != L".") {
            ++depth;
        }
        begin = end + 1;
    }
    return true;
}

}  // namespace

std::wstring RootRelativePath(const std::wstring& relDir, const std::wstring& uri)
{
    // Done before the checks, since the segment walk splits at "/" alone.
    std::wstring path = CZKTLStrTool::WithForwardSlashes(uri);
    // TriRelPath skips leading spaces; check what it resolves.
    path.erase(0, path.find_first_not_of(L' '));
    if (isAbsolute(path) || !staysUnderRoot(relDir + path))
        return {};
    std::wstring base = relDir;
    CZKTLStrTool::RemoveEndExDir(base);
    return CZKTLStrTool::TriRelPath(path, base);
}

}  // namespace ZKSmartTool::detail
