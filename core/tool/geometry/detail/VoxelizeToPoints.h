#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ZKSmartTool::detail {

using Float3 = std::array<float, 3>;

// Centres of the voxels of edge `voxelSize` (per axis) that the triangles touch,
// each box widened by `precision`; single precision throughout. Each centre is
// reported once, listed by hash bucket. Triangles of area below 1e-7, or naming
// a missing vertex, are skipped; a non-positive voxel size gives nothing.
std::vector<Float3> VoxelizeToPoints(const std::vector<Float3>& positions, const std::vector<std::int32_t>& indices,
                                     const Float3& voxelSize, float precision);

}  // namespace ZKSmartTool::detail
