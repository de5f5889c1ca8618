#pragma once

#include <filesystem>
#include <string>

namespace ZKSmartTool::detail {

// File-system path of a path written with "\" or "/" separators (wide text as UTF-8).
std::filesystem::path toNativePath(const std::wstring& path);
std::filesystem::path toNativePath(const std::string& path);

// Native path of an operation on a whole tree, with one final separator removed;
// empty for paths that must not be touched as a whole: the empty path, a root, "." and "..".
std::filesystem::path treeOperand(const std::wstring& path);

// UTF-8 text of a file-system path, with "/" separators.
std::wstring fromNativePath(const std::filesystem::path& path);

}  // namespace ZKSmartTool::detail
