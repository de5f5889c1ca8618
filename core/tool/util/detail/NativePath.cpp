/*
 * Converts between the program's separator-agnostic path texts and std::filesystem paths, with
 * wide text passing through UTF-8 both ways; treeOperand builds on the same conversion to refuse
 * overly broad targets.
 */
#include "core/tool/util/detail/NativePath.h"

#include <algorithm>

#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool::detail {

std::filesystem::path toNativePath(const std::string& path)
{
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return std::filesystem::path(slashed);
}

std::filesystem::path toNativePath(const std::wstring& path)
{
    return toNativePath(CZKTLStrTool::CvtWStrToUtf8(path));
}

std::filesystem::path treeOperand(const std::wstring& path)
{
    std::wstring trimmed = path;
    CZKTLStrTool::RemoveEndExDir(trimmed);
    if (trimmed.empty())
        return {};
    // Normalizing before the comparison exposes disguised forms: "a/.." becomes "." and "/a/.."
    // becomes the root, so both return empty. It is purely lexical and resolves no links.
    const std::filesystem::path native = toNativePath(trimmed).lexically_normal();
    if (native.empty() || native == native.root_path() || native == "." || native == ".." || native == "./" ||
        native == "../")
        return {};
    return native;
}

std::wstring fromNativePath(const std::filesystem::path& path)
{
    return CZKTLStrTool::CvtUtf8ToWStr(path.string());
}

}  // namespace ZKSmartTool::detail
