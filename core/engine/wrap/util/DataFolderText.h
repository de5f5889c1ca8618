#pragma once

// Folder texts that callers join to the engine data path.
#include <string>

namespace ZKSmartUnigine {

// True for a relative folder that stays inside the folder it is joined to:
// not absolute (no leading separator, no drive), no ".." component. "/" and
// "\" both separate components.
bool IsInsideFolderText(const std::wstring& folder);
// True for a folder that IsInsideFolderText accepts and that lies below the
// folder it is joined to: at least one component other than "" and ".".
bool IsSubFolderText(const std::wstring& folder);

}  // namespace ZKSmartUnigine
