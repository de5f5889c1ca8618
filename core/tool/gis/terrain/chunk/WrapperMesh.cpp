/*
 * Rebuilds separate triangles from a strip that arrives one grid point at a time. AddStripVertex
 * keeps the last three points and hands the corners of a proper triangle to AddGridPoint, which
 * maps grid points to shared vertices. The vertex and index lists belong to the caller and must
 * outlive the receiver; Reset empties them and forgets the strip, so it has to come before a new
 * one.
 */
#include "core/tool/gis/terrain/chunk/WrapperMesh.h"

#include "core/tool/gis/terrain/chunk/heightfield.h"

namespace ctb {
namespace {

constexpr std::uint32_t kNoVertex = 0xFFFFFFFFu;

}  // namespace

WrapperMesh::WrapperMesh(const Bounds<double>& placement, std::vector<Coordinate3D<double>>& vertices,
                         std::vector<std::uint32_t>& indices, double cellWidth, double cellHeight)
    : placement_(placement), vertices_(vertices), indices_(indices), cellWidth_(cellWidth), cellHeight_(cellHeight)
{
}

void WrapperMesh::Reset()
{
    vertices_.clear();
    indices_.clear();
    // With the map empty its size differs from the grid's, so the next AddGridPoint fills it with
    // kNoVertex again.
    vertexOfGridIndex_.clear();
    parity_ = false;
    pending_ = 0;
}

void WrapperMesh::AddStripVertex(const chunk::heightfield& field, int x, int y)
{
    strip_[pending_++] = Coordinate<int>(x, y);
    if (pending_ < 3)
        return;
    // A strip triangle that repeats a point covers nothing and is left out; it
    // still counts for the winding, which flips every second triangle.
    const bool degenerate = strip_[0] == strip_[1] || strip_[1] == strip_[2] || strip_[0] == strip_[2];
    if (!degenerate) {
        // Points a, b, c, d give (a, b, c) and then (c, b, d): swapping the first two corners
        // keeps both facing the same way.
        AddGridPoint(field, strip_[parity_ ? 1 : 0]);
        AddGridPoint(field, strip_[parity_ ? 0 : 1]);
        AddGridPoint(field, strip_[2]);
    }
    parity_ = !parity_;
    strip_[0] = strip_[1];
    strip_[1] = strip_[2];
    pending_ = 2;
}

void WrapperMesh::AddGridPoint(const chunk::heightfield& field, const Coordinate<int>& point)
{
    const std::size_t gridPoints = std::size_t(field.GetSize()) * field.GetSize();
    if (vertexOfGridIndex_.size() != gridPoints)
        vertexOfGridIndex_.assign(gridPoints, kNoVertex);
    std::uint32_t& vertex = vertexOfGridIndex_[field.IndexOf(point.x, point.y)];
    if (vertex == kNoVertex) {
        vertex = static_cast<std::uint32_t>(vertices_.size());
        // Row 0 lies on the maximum y, so y falls as the row number grows.
        vertices_.emplace_back(placement_.GetMinX() + point.x * cellWidth_, placement_.GetMaxY() - point.y * cellHeight_,
                               field.HeightAt(point.x, point.y));
    }
    indices_.push_back(vertex);
}

}  // namespace ctb
