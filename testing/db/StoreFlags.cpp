/*
 * Reads a table's rows directly with sqlite, past the store layer, on a read-only connection that
 * never creates a missing file.
 */
#include "testing/db/StoreFlags.h"

#include <sqlite3.h>

namespace ZKSmartDB::testing {

std::map<std::string, int> StoreFlags(const std::string& storeFile, const std::string& table)
{
    std::map<std::string, int> flags;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(storeFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        const std::string sql = "SELECT Guid, Flag FROM " + table;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr) == SQLITE_OK)
            while (sqlite3_step(select) == SQLITE_ROW)
                flags[reinterpret_cast<const char*>(sqlite3_column_text(select, 0))] = sqlite3_column_int(select, 1);
        // Finalizing a null statement does nothing, so a failed prepare can pass through here.
        sqlite3_finalize(select);
    }
    // sqlite usually hands out a connection even when opening fails, so it is closed on both
    // paths.
    sqlite3_close(db);
    return flags;
}

}  // namespace ZKSmartDB::testing
