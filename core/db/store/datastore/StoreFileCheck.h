#pragma once

#include <string>

namespace ZKSmartDB {

// Whether a store file that came from outside can replace a project's
// "projdata.db3": an sqlite database that passes its integrity check, holds the
// project table, whose row tables have the store's columns, and whose
// project row (when there is one) is the project's. `reason` says why not.
bool IsUsableStoreFile(const std::string& path, const std::string& projGuidText, std::wstring& reason);

}  // namespace ZKSmartDB
