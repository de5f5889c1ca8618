#pragma once

#include "core/tool/formats/scene/SceneMaterial.h"
#include "core/tool/geometry/SZKTLMat.h"

namespace ZKSmartTool {
struct SZKTLGltfSenceState;
}

namespace ZKSmartTool::detail {

// Fills `mat` from a material of the loaded scene. The first call for a material
// fills the given record and caches it; later calls copy the cached record.
// Texture slots give paths relative to the root folder (starting with "/"); a
// texture decoded from the file itself gives the name of its image instead, in
// `name` (base colour) or `metalRoughImage`.
void SceneMaterialToMat(SZKTLGltfSenceState& state, const ygltf::SceneMaterial& material,
                        ZKSmartPyramid::SZKTLMat& mat);

}  // namespace ZKSmartTool::detail
