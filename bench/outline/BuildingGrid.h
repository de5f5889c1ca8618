#pragma once

#include <map>

#include "core/tool/geometry/outline/CZKTLOutlineCvt.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"

// The outline benchmarks' model: 100 placements of a 2,028-triangle building
// (202,800 triangles), in metres, on a 10 x 10 grid.
namespace outlinebench {

constexpr int kGridSide = 10;

// A unit cube [0, 1]^3 whose faces are grids of 13 x 13 quads.
ZKSmartZkg::SZKLGZkgGeoTrangle makeBuilding();

// The placement of building `index` (0 to 99): scaled to 20 m, up to 100 m high.
ZKIM::GeometryPrimitiveResource::CZKIMTransf buildingPlacement(int index);

struct Model
{
    ZKSmartZkg::SZKLGZkgGeoTrangle building = makeBuilding();
    std::map<unsigned, ZKSmartTool::SZKTLGeoTrangle> meshes;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;

    Model();
    std::size_t TriangleCount() const { return building.indices.size() / 3 * kGridSide * kGridSide; }
};

// One model per program.
const Model& model();

}  // namespace outlinebench
