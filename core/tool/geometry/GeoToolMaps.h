#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/tool/geometry/PyramidRecords.h"
#include "core/tool/geometry/SZKTLMat.h"
#include "platform/zkg/SZKLGZkgAttr.h"
#include "platform/zkg/SZKLGZkgGeo.h"

// The containers the geometry tools pass between each other.
namespace ZKSmartPyramid {

// Material-keyed triangle batches.
using MatMap = std::map<SZKTLMat, SZKTLTrangleGether>;
// Batches keyed by visible range, display codes and material.
using SurfaceMap = std::map<SZKTLSurfaceIndex, SZKTLTrangleGether>;
// Placements of instanced meshes per material.
using InstanceMap = std::map<SZKTLMat, std::vector<SZKTLRelInclude>>;
// The flattened form of a geometry: per fully overlaid attribute one geometry
// holding only triangle sets (one per layout), line segments and includes.
using AttrGeoMap = std::map<ZKSmartZkg::SZKLGZkgAttr, ZKSmartZkg::SZKLGZkgGeo>;
// Flattened identified geometries of one conversion, by identification.
using IncludeGeoMap = std::map<std::wstring, AttrGeoMap>;

}  // namespace ZKSmartPyramid
