#pragma once

#include <cstdint>
#include <vector>

#include "core/tool/gis/terrain/chunk/Bounds.h"
#include "core/tool/gis/terrain/chunk/Coordinate.h"
#include "core/tool/gis/terrain/chunk/Coordinate3D.h"
#include "core/tool/gis/terrain/chunk/mesh.h"

namespace ctb {

// Turns the heightfield's triangle strip into indexed triangles, leaving out
// the strip's degenerate ones: grid point (x, y) becomes the vertex
// (min x + x * cell width, max y - y * cell height, height), each grid point once.
class WrapperMesh : public chunk::mesh
{
public:
    WrapperMesh(const Bounds<double>& placement, std::vector<Coordinate3D<double>>& vertices,
                std::vector<std::uint32_t>& indices, double cellWidth, double cellHeight);

    void Reset() override;
    void AddStripVertex(const chunk::heightfield& field, int x, int y) override;

private:
    void AddGridPoint(const chunk::heightfield& field, const Coordinate<int>& point);

    Bounds<double> placement_;
    std::vector<Coordinate3D<double>>& vertices_;
    std::vector<std::uint32_t>& indices_;
    double cellWidth_;
    double cellHeight_;
    // Vertex index per grid index; all ones where the point is not used yet.
    std::vector<std::uint32_t> vertexOfGridIndex_;
    Coordinate<int> strip_[3];
    bool parity_ = false;
    int pending_ = 0;
};

}  // namespace ctb
