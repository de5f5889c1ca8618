#pragma once

#include <cstdint>
#include <string>

// An uncompressed 32-bit DDS file of 2 x 2 pixels, top row first, with
// `keep` bytes of it written.
inline std::string DdsFile(std::size_t keep = std::string::npos)
{
    std::uint32_t header[32] = {};
    header[0] = 0x20534444;  // "DDS "
    header[1] = 124;
    header[2] = 0x100F;  // caps, height, width, pitch, pixel format
    header[3] = 2;       // height
    header[4] = 2;       // width
    header[5] = 8;       // pitch
    header[19] = 32;     // pixel format size
    header[20] = 0x41;   // RGB with alpha
    header[22] = 32;
    header[23] = 0x00FF0000;
    header[24] = 0x0000FF00;
    header[25] = 0x000000FF;
    header[26] = 0xFF000000;
    header[27] = 0x1000;  // texture
    const std::uint32_t argb[4] = {0xFF102030, 0x80405060, 0xFF708090, 0xFFA0B0C0};
    std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(argb), sizeof argb);
    return bytes.substr(0, keep);
}
