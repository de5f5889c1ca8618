#pragma once

// Path texts of the node-file packer: UTF-8, "/" separators, case kept.
#include <string>

namespace ZKSmartUnigine {

// "\" turned into "/".
std::string PackPathText(const std::string& path);
std::string PackPathText(const std::wstring& path);
// The lower-case form under which paths are compared and indexed.
std::string PackPathKey(const std::string& path);
// True when path begins with prefix, ignoring case.
bool PackPathStartsWith(const std::string& path, const std::string& prefix);
// Parts of "a/b/c.dds": "a/b/", "c.dds", "c" and ".dds".
std::string PackPathFolder(const std::string& path);
std::string PackPathFileName(const std::string& path);
std::string PackPathStem(const std::string& path);
std::string PackPathExtension(const std::string& path);
// A folder text with a final "/" (none is added to an empty text).
std::string PackFolderText(const std::wstring& folder);

}  // namespace ZKSmartUnigine
