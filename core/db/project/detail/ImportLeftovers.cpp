/*
 * Deletes import folders that no assembly row mentions. Folders with GUID names are collected
 * first, the rows are read only if there are some, and the folders left after the text search are
 * deleted.
 */
#include "core/db/project/detail/ImportLeftovers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/tool/util/JsonUtf8Text.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDB::detail {

namespace {

// 36 characters is the plain GUID text with hyphens and no braces; the parse then rejects other
// names of that length.
bool isGuidName(const std::string& name) {
    ZKSmartFormat::SZKFTGuid guid;
    return name.size() == 36 && guid.ParseText(std::wstring(name.begin(), name.end()));
}

}  // namespace

std::vector<std::wstring> RemoveImportLeftovers(
    const std::wstring& modelFolder,
    const std::function<bool(std::vector<ZKSmartTool::CZKTLJson>&)>& readAssRows) {
    namespace fs = std::filesystem;
    std::vector<std::wstring> removed;
    std::error_code error;
    fs::directory_iterator entries(fs::path(modelFolder), error);
    // A model folder that is missing or unreadable gives an empty result.
    if (error) return removed;
    std::vector<fs::path> leftovers;
    for (const fs::directory_entry& entry : entries) {
        // Links are left out, so only real folders can be deleted.
        if (entry.is_directory(error) && !entry.is_symlink(error) && isGuidName(entry.path().filename().string()))
            leftovers.push_back(entry.path());
    }
    std::vector<ZKSmartTool::CZKTLJson> assRows;
    if (leftovers.empty() || !readAssRows(assRows)) return removed;
    // Any mention keeps a folder: paths sit in different members by kind.
    std::string named;
    for (const auto& row : assRows) named += ZKSmartTool::SerializeUtf8(row);
    leftovers.erase(std::remove_if(leftovers.begin(), leftovers.end(),
                                   [&named](const fs::path& folder) {
                                       return named.find(folder.filename().string()) != std::string::npos;
                                   }),
                    leftovers.end());
    for (const fs::path& folder : leftovers) {
        // remove_all reports failure by the largest value. A folder that fails is not listed,
        // though some of its content may be gone.
        if (fs::remove_all(folder, error) != static_cast<std::uintmax_t>(-1) && !error)
            removed.push_back(folder.filename().wstring());
    }
    return removed;
}

}  // namespace ZKSmartDB::detail
