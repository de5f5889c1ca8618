#pragma once

#include <string>

namespace ZKSmartTool {

class IZKTLCesiumTerCall;

// IZKTLCesiumTerMgr::CvtDemFile: the DEM, its no-data holes filled, tiled into
// ".terrain" files of the geodetic grid down to the level of its resolution,
// with "layer.json" and the root tiles outside it from the program's default
// terrain. False, with the reason in `failure`, when it stopped.
bool ConvertDemFile(const std::wstring& demPath, const std::wstring& folder, IZKTLCesiumTerCall* call,
                    std::string& failure);

}  // namespace ZKSmartTool
