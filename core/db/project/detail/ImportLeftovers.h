#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/tool/util/CZKTLJson.h"

namespace ZKSmartDB::detail {

// Tiled and model-description imports write into a folder of their own below
// the project's model folder, named by a new GUID. Such a folder that no
// assembly row names was left by an import that never reached a save (killed
// on the way): it is removed. The rows are read only when there is such a
// folder; when they cannot be read nothing is removed. Gives the names of the
// removed folders.
std::vector<std::wstring> RemoveImportLeftovers(
    const std::wstring& modelFolder,
    const std::function<bool(std::vector<ZKSmartTool::CZKTLJson>&)>& readAssRows);

}  // namespace ZKSmartDB::detail
