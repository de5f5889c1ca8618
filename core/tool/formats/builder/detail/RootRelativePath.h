#pragma once

#include <string>

namespace ZKSmartTool::detail {

// The path below the root folder of a uri found in a document that lies in
// `relDir` (below the root, "/" at both ends): "\" read as "/", leading "./"
// and "../" resolved, starting with "/". "" for an absolute uri or one whose
// ".." segments climb above the root folder, so that nothing handed out names
// a file outside it.
std::wstring RootRelativePath(const std::wstring& relDir, const std::wstring& uri);

}  // namespace ZKSmartTool::detail
