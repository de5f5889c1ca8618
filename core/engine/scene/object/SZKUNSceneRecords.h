#pragma once

// The drawing pieces a scene object is filled with.
#include <cstdint>
#include <vector>

#include "core/engine/wrap/mesh/CZKUNMesh.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartUnigine {

struct SZKUNSurfaceInfo {
    ZKSmartFormat::SZKFTGuid material;  // its text is the engine material name
    double minVisibleDistance = -1e9;
    double maxVisibleDistance = 1e9;
    bool displayFlagA = true;
    bool displayFlagB = true;
};

struct SZKUNMeshInfo {
    CZKUNMesh mesh;
    std::vector<SZKUNSurfaceInfo> surfaces;  // one per mesh surface, in order
};

struct SZKUNDecalInfo {
    CZKUNMesh mesh;
    ZKSmartFormat::SZKFTGuid material;
    double minVisibleDistance = -1e9;
    double maxVisibleDistance = 1e9;
    bool displayFlagA = true;
    bool displayFlagB = true;
    double radius = 10.0;
};

// Positions pair up into line segments.
struct SZKUNDynamicInfo {
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition> positions;
    std::vector<std::int32_t> attribute1;
    std::vector<std::int32_t> attribute3;
    ZKSmartFormat::SZKFTGuid material;
};

}  // namespace ZKSmartUnigine
