#pragma once

#include <cstdint>

// Magics and chunk types of the GLB and b3dm containers, as little-endian
// 32-bit words.
namespace ygltf::detail {

constexpr std::uint32_t kGlbMagic = 0x46546C67;        // "glTF"
constexpr std::uint32_t kJsonChunkType = 0x4E4F534A;   // "JSON"
constexpr std::uint32_t kBinChunkType = 0x004E4942;    // "BIN\0"
constexpr std::uint32_t kB3dmMagic = 0x6D643362;       // "b3dm"

constexpr std::uint32_t kGlbVersion = 2;
constexpr std::uint32_t kB3dmVersion = 1;

// Sizes of the fixed parts: GLB header, chunk header, b3dm header.
constexpr std::uint32_t kGlbHeaderLength = 12;
constexpr std::uint32_t kChunkHeaderLength = 8;
constexpr std::uint32_t kB3dmHeaderLength = 28;

// A word at or above this value in the batch table length fields of a b3dm
// header marks one of the two older header layouts.
constexpr std::uint32_t kLegacyB3dmThreshold = 0x22000000;

}  // namespace ygltf::detail
