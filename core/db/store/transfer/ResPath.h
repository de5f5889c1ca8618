#pragma once

#include <string>

namespace ZKSmartDB {

// The project GUID text of a resource path: what follows the first "proj_"
// up to the next "/"; empty when there is no "proj_" or no "/" after it.
// Backslashes are no separators here and the search is case-sensitive.
std::wstring ProjGuidOfResPath(const std::wstring& path);

// True when the resource path, put after a local folder, names something
// inside that folder: no "." or ".." segment, no backslash (callers turn
// backslashes into separators) and no NUL character.
bool IsConfinedResPath(const std::wstring& path);

}  // namespace ZKSmartDB
