#pragma once

#include <string>
#include <vector>

#include "core/tool/util/CZKTLJson.h"

namespace ZKSmartDB::detail {

// Tiled and model-description imports write into a folder of their own below
// the project's model folder, named by a new GUID. Such a folder that no
// assembly row names was left by an import that never reached a save (killed
// on the way): it is removed. Gives the names of the removed folders.
std::vector<std::wstring> RemoveImportLeftovers(const std::wstring& modelFolder,
                                                const std::vector<ZKSmartTool::CZKTLJson>& assRows);

}  // namespace ZKSmartDB::detail
