#pragma once

#include <map>

#include "core/tool/geometry/GeoToolMaps.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "core/tool/geometry/outline/CZKTLOutlineCvt.h"
#include "platform/geomodel/CZKIMBoundingBox.h"

namespace ZKSmartTool {

// What CZKTLOutlineCvt::DealCvt takes, numbered from collected material batches,
// with the material of every mesh.
struct SZKTLOutlineInput
{
    // The triangle sets point into the batches the input was made from.
    std::map<unsigned, SZKTLGeoTrangle> meshes;
    std::map<unsigned, ZKSmartPyramid::SZKTLMat> materials;
    // Every mesh at every placement.
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
};

// Numbers the triangle sets from 0: first those of `matMap` in map order, each
// placed once where it is; then, placement by placement of `includes` in map
// and list order, the sets of the placed mesh (from `includeCache`) under the
// including material merged with the mesh's own. A mesh placed again gets one
// more placement on each of its records instead of a copy. A material with
// geometry inflation gives its records the depth offset of its z-buffer priority.
SZKTLOutlineInput MakeOutlineInput(ZKSmartPyramid::MatMap& matMap, const ZKSmartPyramid::InstanceMap& includes,
                                   ZKSmartPyramid::SZKTLSaveIncludeCache& includeCache);

}  // namespace ZKSmartTool
