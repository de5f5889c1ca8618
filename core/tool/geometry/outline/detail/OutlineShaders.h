#pragma once

#include <string>

#include "core/tool/geometry/outline/CZKTLOutlineCvt.h"

namespace ZKSmartTool {
namespace detail {

// GLSL 4.30 sources of the outline renderer.
// Id render: writes (mesh id + 1, primitive + 1, instance + 1) per pixel.
std::string OutlineRenderVertexShader();
std::string OutlineRenderFragmentShader();
// Counts the covered pixels of each block and sums their world positions.
std::string OutlineBlockComputeShader(const SZKTLOutlineImageSize& imageSize);

}  // namespace detail
}  // namespace ZKSmartTool
