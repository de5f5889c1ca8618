/*
 * Collects root-relative paths in a second ordered set, marks them as changed, then swaps that set
 * in for the caller's.
 */
#include "core/db/import/SavedFiles.h"

#include "core/db/base/IZKDBResMgr.h"
#include "core/db/import/ImportPaths.h"

namespace ZKSmartDB {

void RecordSavedFiles(IZKDBResMgr& resources, std::set<std::wstring>& files)
{
    const std::wstring root = resources.GetRootDir();
    std::set<std::wstring> relative;
    for (const std::wstring& file : files) {
        std::wstring path = RelativeToRoot(root, file);
        if (!path.empty())
            relative.insert(std::move(path));
    }
    // Marking follows deduplication, so spellings that reduce to one path are marked once.
    for (const std::wstring& path : relative) resources.MarkResChanged(path);
    files = std::move(relative);
}

}  // namespace ZKSmartDB
