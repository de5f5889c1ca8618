#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/engine/Image.h"

namespace Unigine {
namespace detail {

// Layout of an uncompressed image format.
struct PixelLayout {
    int channels = 0;
    int bytesPerChannel = 0;  // 1, 2 (unsigned short or half) or 4 (float)
    bool isFloat = false;
    int pixelSize() const { return channels * bytesPerChannel; }
};

// False for unknown and block-compressed formats.
bool pixelLayout(int format, PixelLayout& layout);
bool isBlockFormat(int format);
bool isKnownFormat(int format);
// Bytes of one w x h face; 0 for an unknown format.
size_t faceBytes(int format, int width, int height);

Image::Pixel readPixel(const uint8_t* texel, const PixelLayout& layout);
void writePixel(uint8_t* texel, const PixelLayout& layout, const Image::Pixel& pixel);
// The pixel as it reads in the other format's kind (integer or float, 8 or 16 bits).
Image::Pixel convertPixel(const Image::Pixel& pixel, const PixelLayout& from, const PixelLayout& to);

}  // namespace detail
}  // namespace Unigine
