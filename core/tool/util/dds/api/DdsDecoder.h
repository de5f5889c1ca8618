#pragma once

#include <cstdint>
#include <vector>

namespace ZKSmartTool {

// The DDS library's entry (ZKSmartToolDds), a C function: the first level of a
// DirectDraw Surface file as RGBA pixels, row by row from the top, each entry
// holding the bytes R, G, B, A in memory order; false, with nothing written,
// when the file cannot be decoded.
constexpr const char* kDecodeDdsEntry = "ZKSmartToolDecodeDds";
using DecodeDdsFunction = bool (*)(const char* path, std::int32_t& width, std::int32_t& height,
                                   std::vector<std::uint32_t>& pixels);

}  // namespace ZKSmartTool
