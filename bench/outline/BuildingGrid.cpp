/*
 * Builds the outline benchmarks' model from one shared mesh and a list of placements. The mesh is
 * a unit cube, so a placement's scale factors are directly the building's size in metres, and the
 * same matrix applied to a unit box gives its bounds. The finished model is made once and handed
 * out by const reference.
 */
#include "bench/outline/BuildingGrid.h"

namespace outlinebench {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace {

constexpr int kFaceCells = 13;  // 6 faces x 13 x 13 cells x 2 triangles = 2,028
constexpr double kBuildingSize = 20.0;
constexpr double kSpacing = 30.0;

}  // namespace

SZKLGZkgGeoTrangle makeBuilding()
{
    SZKLGZkgGeoTrangle building;
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            // Each face adds its own 14 x 14 vertices and shares none with its neighbours, so the
            // cube has 1,176 positions.
            const auto first = static_cast<std::int32_t>(building.positions.size());
            for (int v = 0; v <= kFaceCells; ++v) {
                for (int u = 0; u <= kFaceCells; ++u) {
                    double p[3];
                    // The other two axes follow cyclically: for axis 1, u runs along z and v along
                    // x.
                    p[axis] = side;
                    p[(axis + 1) % 3] = static_cast<double>(u) / kFaceCells;
                    p[(axis + 2) % 3] = static_cast<double>(v) / kFaceCells;
                    building.positions.emplace_back(p[0], p[1], p[2]);
                }
            }
            for (int v = 0; v < kFaceCells; ++v) {
                for (int u = 0; u < kFaceCells; ++u) {
                    // A row holds 14 vertices. With first = 0, u = 2 and v = 1, a is 16, b 17, c
                    // 30 and d 31, and the quad is split along a-d.
                    const std::int32_t a = first + v * (kFaceCells + 1) + u;
                    const std::int32_t b = a + 1;
                    const std::int32_t c = a + kFaceCells + 1;
                    const std::int32_t d = c + 1;
                    building.indices.insert(building.indices.end(), {a, b, d, a, d, c});
                }
            }
        }
    }
    return building;
}

CZKIMTransf buildingPlacement(int index)
{
    // Heights cycle through 20, 40, 60, 80 and 100 m. Index 37 lands at x = 210, y = 90 with a
    // height of 60.
    const double height = kBuildingSize * (1 + index % 5);
    const double x = (index % kGridSide) * kSpacing;
    const double y = (index / kGridSide) * kSpacing;
    // Row by row, with the translation in the fourth column.
    const double data[16] = {kBuildingSize, 0, 0, x, 0, kBuildingSize, 0, y, 0, 0, height, 0, 0, 0, 0, 1};
    CZKIMTransf placement;
    placement.SetCADMatrixData(data);
    return placement;
}

Model::Model()
{
    ZKSmartTool::SZKTLGeoTrangle mesh;
    // Points at this object's own member, so a copied Model would still refer to the building of
    // its source.
    mesh.trangle = &building;
    for (int i = 0; i < kGridSide * kGridSide; ++i) {
        mesh.instances.push_back(buildingPlacement(i));
        box.AddBox(CZKIMBoundingBox(CZKIMPosition(0, 0, 0), CZKIMPosition(1, 1, 1)) * mesh.instances.back());
    }
    meshes[0] = mesh;
}

const Model& model()
{
    static const Model instance;
    return instance;
}

}  // namespace outlinebench
