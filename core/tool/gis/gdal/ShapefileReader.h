#pragma once

#include <string>
#include <vector>

#include "core/tool/gis/gdal/api/SZKTLShpSettings.h"
#include "platform/zkg/SZKLGZkgComp.h"

namespace ZKSmartTool {

// CZKTLShpDeal::LoadShp on GDAL: the ".prj" file beside the shapefile read into
// `fromProj` when a target is set and `fromProj` is empty, then a component
// appended per usable feature of the first layer.
bool ReadShapefile(const std::wstring& path, const SZKTLShpSettings& settings, std::wstring& fromProj,
                   std::vector<ZKSmartZkg::SZKLGZkgComp>& comps);

}  // namespace ZKSmartTool
