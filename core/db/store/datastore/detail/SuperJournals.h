#pragma once

#include <string>
#include <vector>

namespace ZKSmartDB::detail {

// Removes the super-journals ("<store>-mj...") beside the store files. Only
// while the caller holds a write lock on every store: a hot journal was rolled
// back when the lock was taken and nobody is committing, so none of them
// belongs to a transaction. Returns the file names removed.
std::vector<std::string> RemoveSuperJournals(const std::vector<std::string>& storeFiles);

}  // namespace ZKSmartDB::detail
