#pragma once

#include <cstdint>
#include <vector>

namespace Unigine {
namespace detail {

// DXT1 (8-byte) and DXT5 (16-byte) blocks of 4x4 texels, blocks row by row.
// Decodes into RGBA8 rows of width x height (edge blocks are cut).
void decodeDxt(bool dxt5, const uint8_t* blocks, int width, int height, uint8_t* rgba);
// Encodes RGBA8 rows; texels past the edge repeat the last row or column.
std::vector<uint8_t> encodeDxt(bool dxt5, const uint8_t* rgba, int width, int height, bool highQuality);

}  // namespace detail
}  // namespace Unigine
