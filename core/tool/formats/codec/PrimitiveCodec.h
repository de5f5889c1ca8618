#pragma once

#include <cstdint>
#include <vector>

#include "core/tool/formats/SceneValues.h"
#include "core/tool/util/Status.h"
#include "platform/format/CZKFTEncodeOpt.h"

// Compressed storage of one mesh primitive. The payload, little-endian, is a flag
// byte (0x02 texture coordinates, 0x04 normals, 0x08 batch ids, 0x10 material ids,
// 0x20 outline coordinates, 0x40 triangles, 0x80 corner bytes; set exactly for the
// non-empty arrays), the positions (always), then each flagged array in that
// order; every array is a 4-byte count followed by its elements (for triangles the
// count of indices). The stored form is the LZMA tool's output over the payload.
namespace ZKSmartTool {

// False only when compression fails; `output` is then left as it was. Stream
// allocation failures throw ZKSmartFormat::CZKFTStreamException.
bool EncodeCompressedPrimitive(const std::vector<ygltf::SceneVec3>& positions,
                               const std::vector<ygltf::SceneVec2>& texcoords,
                               const std::vector<ygltf::SceneVec3>& normals, const std::vector<float>& batchIds,
                               const std::vector<float>& materialIds, const std::vector<std::uint8_t>& outlineCoords,
                               const std::vector<ygltf::SceneTriangle>& triangles,
                               const std::vector<std::uint8_t>& cornerBytes, std::vector<std::uint8_t>& output,
                               const ZKSmartLzma::CZKFTEncodeOpt* options);

// False, with every array untouched, when the data does not decompress or the
// payload ends before its counts are satisfied. Positions are always replaced;
// an array whose flag is clear keeps what it held.
bool DecodeCompressedPrimitive(const void* data, std::int32_t length, std::vector<ygltf::SceneVec3>& positions,
                               std::vector<ygltf::SceneVec2>& texcoords, std::vector<ygltf::SceneVec3>& normals,
                               std::vector<float>& batchIds, std::vector<float>& materialIds,
                               std::vector<std::uint8_t>& outlineCoords, std::vector<ygltf::SceneTriangle>& triangles,
                               std::vector<std::uint8_t>& cornerBytes);

// The most triangles and points a Draco primitive may hold, from the accessors
// that describe it; 0 sets no bound.
struct DracoPrimitiveBounds {
    std::uint64_t triangles = 0;
    std::uint64_t points = 0;
};

// Draco's own encoder at its strongest packs a flat regular grid into some 21
// triangles and 11 vertices a byte: a header that counts over ten times that
// for its length describes no mesh its data can hold, and is refused before
// the decoder sizes its tables by it.
inline constexpr std::uint64_t kDracoMostTrianglesPerByte = 256;
inline constexpr std::uint64_t kDracoMostVerticesPerByte = 128;

// Decodes a Draco triangle mesh point by point, as KHR_draco_mesh_compression
// defines it: every list that is present holds one value per point, so
// positions, texture coordinates, normals, batch ids (the first generic
// attribute) and material ids (the second), both rounded to whole numbers, line
// up, and the triangles address them all. Fails for null data, data that is
// not a Draco triangle mesh (Draco's message), a header whose counts exceed
// what its length can hold or what `bounds` allow, a mesh without positions
// or faces, or a value that does not convert.
Status DecodeDracoPrimitive(const void* data, std::int32_t length, std::vector<ygltf::SceneVec3>& positions,
                            std::vector<ygltf::SceneVec2>& texcoords, std::vector<ygltf::SceneVec3>& normals,
                            std::vector<float>& batchIds, std::vector<float>& materialIds,
                            std::vector<ygltf::SceneTriangle>& triangles, const DracoPrimitiveBounds& bounds = {});

}  // namespace ZKSmartTool
