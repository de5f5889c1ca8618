#pragma once

#include <cstdint>
#include <vector>

#include "core/tool/formats/scene/SceneGroup.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"

// Geometry of scene primitives as the program's triangle sets, in the frame it
// is stored in.
namespace ZKSmartTool::detail {

std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition> ToPositions(const std::vector<ygltf::SceneVec3>& points);

// Whole numbers stored as floats (batch and material ids), truncated.
std::vector<std::int32_t> ToInts(const std::vector<float>& values);

// Positions, normals, texture coordinates (v counted from the bottom again) and
// triangle indices.
ZKSmartZkg::SZKLGZkgGeoTrangle ToTrangle(const ygltf::ScenePrimitive& primitive);

}  // namespace ZKSmartTool::detail
