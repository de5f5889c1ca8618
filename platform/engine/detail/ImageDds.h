#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/detail/PixelBytes.h"

namespace Unigine {
namespace detail {

// Top level of a 2D DDS file with RGBA8, RGB8 (24 or 32 bits), DXT1 or DXT5 texels,
// decoded to RGBA8. The source format is kept for callers that care.
struct DdsImage {
    int width = 0;
    int height = 0;
    int sourceFormat = 0;
    PixelBytes rgba;
};

bool readDds(const uint8_t* data, size_t size, DdsImage& image, std::string& reason);
// pixels holds one face in format (Image::FORMAT_RGBA8, RGB8, DXT1 or DXT5).
bool writeDds(int format, int width, int height, const uint8_t* pixels, std::vector<uint8_t>& file,
              std::string& reason);

}  // namespace detail
}  // namespace Unigine
