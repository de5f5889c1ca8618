#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/tool/util/Status.h"
#include "platform/zkg/SZKLGZkgComp.h"

namespace ZKSmartTool {

// Writes `path` (UTF-8) as a native model file under `head`: the identified
// geometries in text order, then the components. An existing file at the path
// is replaced; a file whose writing fails is removed, so that no damaged file
// is left behind.
Status WriteZkgFile(const std::string& path, const ZKSmartZkg::SZKLGZkgBlockHeadInfo& head,
                    const std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeo>& identified,
                    const std::vector<ZKSmartZkg::SZKLGZkgComp>& comps);

// The same with one component named "none" (floor, name and the three levels),
// with fresh GUIDs, holding `root`.
Status WriteOneCompZkg(const std::string& path, const ZKSmartZkg::SZKLGZkgBlockHeadInfo& head,
                       const std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeo>& identified,
                       ZKSmartZkg::SZKLGZkgGeo root);

}  // namespace ZKSmartTool
