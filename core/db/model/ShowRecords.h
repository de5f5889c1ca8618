#pragma once

// What a scene object hands to its assembly's engine build.
#include <cstdint>
#include <vector>

#include "core/tool/geometry/GeoToolMaps.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"

namespace ZKSmartDB {

// A piece drawn as an engine decal mesh; built only with vertices.
struct SZKDBShowItem
{
    ZKSmartPyramid::SZKTLSurfaceIndex key;
    double radius = 10.0;
    ZKSmartZkg::SZKLGZkgGeoTrangle geometry;
};

// The show data one scene object fills in its background task.
struct SZKDBShowInfo
{
    ZKSmartPyramid::SurfaceMap surfaces;
    std::vector<SZKDBShowItem> decals;
    std::vector<ZKSmartPyramid::SZKTLSkeletalMeshInfo> skinned;
    // An existing engine node the object takes over; 0 for none.
    std::int32_t engineNode = 0;

    // The surface batch of an equal key, added empty when absent.
    ZKSmartPyramid::SZKTLTrangleGether& FindOrAddItem(const ZKSmartPyramid::SZKTLSurfaceIndex& key)
    {
        return surfaces[key];
    }
    bool IsEmpty() const { return surfaces.empty() && decals.empty() && skinned.empty() && engineNode == 0; }
};

}  // namespace ZKSmartDB
