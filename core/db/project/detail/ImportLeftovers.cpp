#include "core/db/project/detail/ImportLeftovers.h"

#include <filesystem>
#include <system_error>

#include "core/tool/util/JsonUtf8Text.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDB::detail {

namespace {

bool isGuidName(const std::string& name) {
    ZKSmartFormat::SZKFTGuid guid;
    return name.size() == 36 && guid.ParseText(std::wstring(name.begin(), name.end()));
}

}  // namespace

std::vector<std::wstring> RemoveImportLeftovers(const std::wstring& modelFolder,
                                                const std::vector<ZKSmartTool::CZKTLJson>& assRows) {
    namespace fs = std::filesystem;
    std::vector<std::wstring> removed;
    std::error_code error;
    fs::directory_iterator entries(fs::path(modelFolder), error);
    if (error) return removed;
    // Any mention keeps a folder: paths sit in different members by kind.
    std::string named;
    for (const auto& row : assRows) named += ZKSmartTool::SerializeUtf8(row);
    std::vector<fs::path> leftovers;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(error) && !entry.is_symlink(error) && isGuidName(name) &&
            named.find(name) == std::string::npos)
            leftovers.push_back(entry.path());
    }
    for (const fs::path& folder : leftovers) {
        if (fs::remove_all(folder, error) != static_cast<std::uintmax_t>(-1) && !error)
            removed.push_back(folder.filename().wstring());
    }
    return removed;
}

}  // namespace ZKSmartDB::detail
