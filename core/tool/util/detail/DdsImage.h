#pragma once

#include <string>

#include "core/tool/util/SZKTLRgbaImage.h"

namespace ZKSmartTool::detail {

// A DirectDraw Surface file (uncompressed or DXT1/3/5, first mip level) as RGBA;
// empty when the file is not a DDS file or cannot be decoded.
SZKTLRgbaImage LoadDdsRgba(const std::string& path);

}  // namespace ZKSmartTool::detail
