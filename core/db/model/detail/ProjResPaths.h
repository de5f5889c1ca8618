#pragma once

// Where the resources a project's scene objects name may lie.
#include <string>

namespace ZKSmartDB {
class IZKDBProj;
}

namespace ZKSmartDB::detail {

// The error text of a resource path refused by IsInProjFolder.
inline constexpr const wchar_t* kOutsideProjFolder = L"path outside the project folder";

// True when the resource path names a file inside the project's folder
// ("/proj_<guid>/..."), without "." or ".." segments or backslashes.
bool IsInProjFolder(IZKDBProj* proj, const std::wstring& resPath);

}  // namespace ZKSmartDB::detail
