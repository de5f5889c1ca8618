/*
 * Describes the texel formats and moves single texels between raw bytes and Image::Pixel.
 * pixelLayout() derives channel count and type from the format number, and the size and texel
 * functions build on its result. A conversion runs readPixel(), convertPixel() and writePixel() in
 * that order, the first with the source layout and the last with the target layout.
 */
#include "platform/engine/detail/ImageFormats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Unigine {
namespace detail {
namespace {

float halfToFloat(uint16_t h) {
    const int sign = h >> 15, exponent = (h >> 10) & 31, mantissa = h & 1023;
    float value;
    if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        value = mantissa ? NAN : INFINITY;
    else
        value = std::ldexp(float(mantissa | 1024), exponent - 25);
    return sign ? -value : value;
}

uint16_t floatToHalf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const uint32_t sign = (bits >> 16) & 0x8000;
    // Moves the exponent from the float bias 127 to the half bias 15.
    const int exponent = int((bits >> 23) & 255) - 127 + 15;
    uint32_t mantissa = bits & 0x7fffff;
    // Infinity stays infinity, and a NaN keeps a mantissa bit so that it does not turn into
    // infinity.
    if (((bits >> 23) & 255) == 255) return uint16_t(sign | 0x7c00 | (mantissa ? 0x200 : 0));
    if (exponent >= 31) return uint16_t(sign | 0x7c00);
    // Too small for a normal half, so the leading bit is made explicit and shifted down: 2^-15 has
    // exponent 0 and becomes 0x800000 >> 14 = 512, in units of 2^-24. Below exponent -10 even
    // rounding up cannot reach one unit, and only the sign is left.
    if (exponent <= 0) {
        if (exponent < -10) return uint16_t(sign);
        mantissa |= 0x800000;
        const int shift = 14 - exponent;
        uint32_t half = mantissa >> shift;
        if ((mantissa >> (shift - 1)) & 1) ++half;
        return uint16_t(sign | half);
    }
    uint32_t half = sign | (uint32_t(exponent) << 10) | (mantissa >> 13);
    if (mantissa & 0x1000) ++half;  // round half up; a carry moves into the exponent correctly
    return uint16_t(half);
}

int maxValue(const PixelLayout& layout) {
    return layout.bytesPerChannel == 1 ? 255 : 65535;
}

}  // namespace

// Depends on the order of the format constants: groups of four by channel count, for 8-bit,
// 16-bit, half and float channels in turn. Number 11 gives 4 channels of group 2, so two-byte
// floats. On false the layout is left as it was.
bool pixelLayout(int format, PixelLayout& layout) {
    if (format < Image::FORMAT_R8 || format > Image::FORMAT_RGBA32F) return false;
    layout.channels = format % 4 + 1;
    const int group = format / 4;
    layout.bytesPerChannel = group == 0 ? 1 : group == 3 ? 4 : 2;
    layout.isFloat = group >= 2;
    return true;
}

bool isBlockFormat(int format) {
    return format == Image::FORMAT_DXT1 || format == Image::FORMAT_DXT5;
}

bool isKnownFormat(int format) {
    PixelLayout layout;
    return pixelLayout(format, layout) || isBlockFormat(format);
}

// Returns 0 for an empty size or an unknown format. Partial blocks count in full: 5x3 in DXT5 is 2
// blocks, or 32 bytes.
size_t faceBytes(int format, int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    if (isBlockFormat(format)) {
        const size_t blocks = size_t((width + 3) / 4) * size_t((height + 3) / 4);
        return blocks * (format == Image::FORMAT_DXT1 ? 8 : 16);
    }
    PixelLayout layout;
    if (!pixelLayout(format, layout)) return 0;
    return size_t(width) * size_t(height) * size_t(layout.pixelSize());
}

Image::Pixel readPixel(const uint8_t* texel, const PixelLayout& layout) {
    Image::Pixel pixel;
    // Formats without alpha read as opaque; four-channel formats overwrite this value in the loop.
    if (layout.isFloat)
        pixel.f[3] = 1.0f;
    else
        pixel.i[3] = maxValue(layout);
    for (int c = 0; c < layout.channels; ++c) {
        const uint8_t* at = texel + c * layout.bytesPerChannel;
        if (layout.bytesPerChannel == 1) {
            pixel.i[c] = at[0];
        } else if (layout.bytesPerChannel == 4) {
            std::memcpy(&pixel.f[c], at, 4);
        } else {
            uint16_t v;
            std::memcpy(&v, at, 2);
            if (layout.isFloat)
                pixel.f[c] = halfToFloat(v);
            else
                pixel.i[c] = v;
        }
    }
    return pixel;
}

void writePixel(uint8_t* texel, const PixelLayout& layout, const Image::Pixel& pixel) {
    for (int c = 0; c < layout.channels; ++c) {
        uint8_t* at = texel + c * layout.bytesPerChannel;
        if (layout.bytesPerChannel == 1) {
            // Integer channels are clamped, so 300 is stored as 255 and not wrapped to 44. Float
            // channels are stored without a clamp.
            at[0] = uint8_t(std::clamp(pixel.i[c], 0, 255));
        } else if (layout.bytesPerChannel == 4) {
            std::memcpy(at, &pixel.f[c], 4);
        } else {
            const uint16_t v =
                layout.isFloat ? floatToHalf(pixel.f[c]) : uint16_t(std::clamp(pixel.i[c], 0, 65535));
            std::memcpy(at, &v, 2);
        }
    }
}

Image::Pixel convertPixel(const Image::Pixel& pixel, const PixelLayout& from, const PixelLayout& to) {
    Image::Pixel result;
    for (int c = 0; c < 4; ++c) {
        // Integers pass through the range 0 to 1, so 8-bit 128 becomes 32896 in 16 bits. Between
        // float formats values above 1 survive, but going to integers they are cut to the maximum.
        const float unit = from.isFloat ? pixel.f[c] : float(pixel.i[c]) / float(maxValue(from));
        if (to.isFloat)
            result.f[c] = unit;
        else
            result.i[c] = int(std::lround(std::clamp(unit, 0.0f, 1.0f) * float(maxValue(to))));
    }
    return result;
}

}  // namespace detail
}  // namespace Unigine
