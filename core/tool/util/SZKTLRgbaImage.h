#pragma once

#include <cstdint>
#include <vector>

namespace ZKSmartTool {

// RGBA pixels row by row from the top; each entry holds the bytes R, G, B, A in
// memory order, so alpha is bits 24-31 of the little-endian value.
struct SZKTLRgbaImage
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

}  // namespace ZKSmartTool
