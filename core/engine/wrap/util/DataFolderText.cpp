/*
 * Checks relative folder texts component by component, without touching the file system.
 */
#include "core/engine/wrap/util/DataFolderText.h"

namespace ZKSmartUnigine {

bool IsInsideFolderText(const std::wstring& folder) {
    if (!folder.empty() && (folder[0] == L'/' || folder[0] == L'\\')) return false;
    // A colon in second place marks a drive, so "C:data" is refused even without a separator.
    if (folder.size() >= 2 && folder[1] == L':') return false;
    size_t begin = 0;
    while (begin <= folder.size()) {
        size_t end = folder.find_first_of(L"/\\", begin);
        if (end == std::wstring::npos) end = folder.size();
        // Whole components are compared: "a/../b" is refused, while "a..b" passes.
        if (folder.compare(begin, end - begin, L"..") == 0) return false;
        begin = end + 1;
    }
    return true;
}

bool IsSubFolderText(const std::wstring& folder) {
    if (!IsInsideFolderText(folder)) return false;
    size_t begin = 0;
    while (begin < folder.size()) {
        size_t end = folder.find_first_of(L"/\\", begin);
        if (end == std::wstring::npos) end = folder.size();
        // Empty and "." components don't descend, so ".//." ends in false.
        if (end > begin && folder.compare(begin, end - begin, L".") != 0) return true;
        begin = end + 1;
    }
    return false;
}

}  // namespace ZKSmartUnigine
