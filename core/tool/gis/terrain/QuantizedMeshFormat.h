#pragma once

#include <cstdint>

// Shared rules of the quantized-mesh-1.0 tile layout (little-endian):
// header of 88 bytes, vertex count, u/v/height runs of zig-zag deltas, index
// data (padded to 4 bytes when 32-bit), then the west, south, east and north
// edge lists.
namespace ctb::quantized_mesh {

constexpr std::uint32_t kHeaderSize = 88;
// Quantised u, v and height run from 0 to this value.
constexpr double kMaxValue = 32767.0;
// Tiles with more vertices store 32-bit indices.
constexpr std::uint32_t kMaxSmallIndexVertexCount = 65536;

inline std::uint16_t ZigZagEncode(std::int32_t value)
{
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(value) << 1) ^ static_cast<std::uint32_t>(value >> 31));
}

inline std::int32_t ZigZagDecode(std::uint16_t value)
{
    return static_cast<std::int32_t>(value >> 1) ^ -static_cast<std::int32_t>(value & 1);
}

}  // namespace ctb::quantized_mesh
