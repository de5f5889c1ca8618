/*
 * Copies a scene primitive's vertex and triangle data into the engine's geometry types. Vertex
 * order is kept, so the indices stay valid and per-vertex skinning can be added later by
 * AddGeometry, which also moves positions and normals into the native frame.
 */
#include "core/tool/formats/builder/detail/ScenePrimitiveToTrangle.h"

#include "core/tool/formats/builder/detail/TruncToInt.h"

namespace ZKSmartTool::detail {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

std::vector<CZKIMPosition> ToPositions(const std::vector<ygltf::SceneVec3>& points)
{
    std::vector<CZKIMPosition> positions;
    positions.reserve(points.size());
    for (const auto& point : points)
        positions.emplace_back(point[0], point[1], point[2]);
    return positions;
}

std::vector<std::int32_t> ToInts(const std::vector<float>& values)
{
    // One integer for each value, in the same order.
    std::vector<std::int32_t> ints;
    ints.reserve(values.size());
    for (float value : values)
        ints.push_back(TruncToInt(value));
    return ints;
}

ZKSmartZkg::SZKLGZkgGeoTrangle ToTrangle(const ygltf::ScenePrimitive& primitive)
{
    ZKSmartZkg::SZKLGZkgGeoTrangle set;
    set.positions = ToPositions(primitive.positions);
    set.normals.reserve(primitive.normals.size());
    for (const auto& normal : primitive.normals)
        set.normals.emplace_back(normal[0], normal[1], normal[2]);
    set.uvs.reserve(primitive.texcoords.size());
    // The v axis is flipped: 0.25 becomes 0.75, while u is kept.
    for (const auto& uv : primitive.texcoords)
        set.uvs.push_back({uv[0], 1.0 - uv[1]});
    set.indices.reserve(primitive.triangles.size() * 3);
    // Triangles are flattened to three indices each with their corner order unchanged, which
    // preserves the winding.
    for (const auto& triangle : primitive.triangles)
        for (std::uint32_t index : triangle)
            set.indices.push_back(static_cast<std::int32_t>(index));
    return set;
}

}  // namespace ZKSmartTool::detail
