#pragma once

#include <cstdint>
#include <vector>

#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/geomodel/CZKIMVector.h"
#include "platform/geomodel/CZKIMVisualShell.h"

namespace ZKSmartZkg {

// Skinning of one vertex: four joint indices, then their four weights.
struct SZKLGZkgSkin
{
    std::int32_t joints[4] = {0, 0, 0, 0};
    float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// One indexed triangle set. A per-vertex array is valid only with exactly one
// element per position; any other length counts as absent.
struct SZKLGZkgGeoTrangle
{
    // Bits of GetAttrFlag.
    static constexpr std::uint8_t kMaterialIds = 0x10;
    static constexpr std::uint8_t kNormals = 0x20;
    static constexpr std::uint8_t kUvs = 0x40;
    static constexpr std::uint8_t kBatchIds = 0x80;

    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition> positions;
    std::vector<std::int32_t> indices;  // three per triangle
    std::vector<ZKIM::GeometryModelResource::SZKIMTexCoord> uvs;
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMVector> normals;
    std::vector<std::int32_t> batchIds;
    std::vector<std::int32_t> materialIds;
    std::vector<std::uint8_t> outlineCoords;
    std::vector<std::uint8_t> edgeFlags;  // one per index
    std::vector<SZKLGZkgSkin> skinning;

    // Layout key: which of uvs, normals, batchIds and materialIds are valid.
    std::uint8_t GetAttrFlag() const;
    // True without positions or without indices.
    bool IsEmpty() const;
    // Moves the positions; valid normals go through the inverse transpose and are renormalised.
    void Transform(const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf);
    // Appends another set; a per-vertex array survives only when both sets have it for every vertex.
    void Append(const SZKLGZkgGeoTrangle& other);
    // The same; into a set without any element the arrays of other are moved
    // instead of copied. Other is left empty.
    void Append(SZKLGZkgGeoTrangle&& other);
};

}  // namespace ZKSmartZkg
