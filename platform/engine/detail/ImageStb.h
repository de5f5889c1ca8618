#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/detail/PixelBytes.h"

namespace Unigine {
namespace detail {

struct DecodedImage {
    int width = 0;
    int height = 0;
    int format = 0;
    PixelBytes pixels;
};

// png, jpg, tga or bmp (8 or 16 bits per channel), up to 16384 on a side.
bool decodeWithStb(const uint8_t* data, size_t size, DecodedImage& image, std::string& reason);
// extension "png", "jpg" or "tga"; 8-bit formats (jpg drops alpha).
bool encodeWithStb(const std::string& extension, int format, int width, int height, const uint8_t* pixels,
                   std::vector<uint8_t>& file, std::string& reason);

}  // namespace detail
}  // namespace Unigine
