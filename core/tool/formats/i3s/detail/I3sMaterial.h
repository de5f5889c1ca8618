#pragma once

#include "core/tool/geometry/SZKTLMat.h"
#include "core/tool/util/CZKTLJson.h"

namespace ZKSmartTool::i3s {

// The material of an I3S specular-glossiness definition ("params": "diffuse",
// "specular", "shininess", "transparency"): colour, alpha and blending,
// metalness and roughness, double-sided; every other field keeps its default.
ZKSmartPyramid::SZKTLMat materialFromDefinition(const CZKTLJson& definition);

}  // namespace ZKSmartTool::i3s
