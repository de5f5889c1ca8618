#pragma once

#include "core/tool/formats/SceneValues.h"
#include "platform/geomodel/CZKIMTransf.h"

// Conversions between the column-major float matrices of the scene model and
// transforms of the geometry library.
namespace ZKSmartTool::detail {

ZKIM::GeometryPrimitiveResource::CZKIMTransf SceneMatrixToTransf(const ygltf::SceneMatrix& matrix);
ygltf::SceneMatrix TransfToSceneMatrix(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf);

}  // namespace ZKSmartTool::detail
