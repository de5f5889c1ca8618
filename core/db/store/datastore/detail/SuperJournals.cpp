/*
 * Deletes leftover super-journals from the folder of each given store file, matching them by name.
 * File system errors are passed over, so the result lists only files that were really deleted.
 */
#include "core/db/store/datastore/detail/SuperJournals.h"

#include <filesystem>
#include <system_error>

namespace ZKSmartDB::detail {

std::vector<std::string> RemoveSuperJournals(const std::vector<std::string>& storeFiles)
{
    namespace fs = std::filesystem;
    std::vector<std::string> removed;
    for (const std::string& store : storeFiles) {
        const fs::path storePath(store);
        // For "projdata.db3" the prefix is "projdata.db3-mj": "projdata.db3-mj0A1B" matches,
        // "projdata.db3-journal" does not.
        const std::string prefix = storePath.filename().string() + "-mj";
        std::error_code error;
        for (fs::directory_iterator it(storePath.parent_path(), error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            std::error_code removal;
            // fs::remove would also delete an empty directory, hence the file check before it.
            if (name.rfind(prefix, 0) == 0 && it->is_regular_file(removal) && fs::remove(it->path(), removal))
                removed.push_back(name);
        }
    }
    return removed;
}

}  // namespace ZKSmartDB::detail
