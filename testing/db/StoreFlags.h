#pragma once

#include <map>
#include <string>

namespace ZKSmartDB::testing {

// Flag of every row of a table of the store file, by GUID text; empty when
// the file or the table is missing.
std::map<std::string, int> StoreFlags(const std::string& storeFile, const std::string& table);

}  // namespace ZKSmartDB::testing
