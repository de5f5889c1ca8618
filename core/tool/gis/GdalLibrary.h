#pragma once

#include <string>

#include "core/tool/gis/gdal/api/IZKTLGdal.h"

namespace ZKSmartTool {

// The operations of the GDAL library (ZKSmartToolGdal) beside this library,
// loaded with GDAL and PROJ, and GDAL started, by the first call and kept for
// the process's life; null, with the reason in `failure`, when the library or
// its entry is missing. Safe from any thread.
IZKTLGdal* GdalLibrary(std::string& failure);
// The same for a caller whose answer keeps no reason.
IZKTLGdal* GdalLibrary();

}  // namespace ZKSmartTool
