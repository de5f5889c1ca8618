/*
 * Converts between RGBA8 rows and DXT1 or DXT5 blocks. decodeDxt() unpacks each block into 16
 * texels, colour first and then alpha for DXT5, and copies those inside the image. encodeDxt()
 * gathers 16 texels per block and leaves the compression to stb_dxt. Buffer lengths are not
 * checked, so callers size them from the format and the image size.
 */
#include "platform/engine/detail/ImageDxt.h"

#include <algorithm>

#include <stb_dxt.h>

namespace Unigine {
namespace detail {
namespace {

uint16_t readU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

void expand565(uint16_t c, uint8_t* rgb) {
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // Repeating the top bits in the low ones spreads the range over 0 to 255: 31 becomes 255 and
    // 16 becomes 132, where a plain shift would stop at 248.
    rgb[0] = uint8_t(r << 3 | r >> 2);
    rgb[1] = uint8_t(g << 2 | g >> 4);
    rgb[2] = uint8_t(b << 3 | b >> 2);
}

// Colour part of a block into 16 RGBA texels; DXT5 colour blocks always use four colours.
void decodeColour(const uint8_t* block, bool fourColoursOnly, uint8_t texels[16][4]) {
    const uint16_t c0 = readU16(block), c1 = readU16(block + 2);
    uint8_t palette[4][4] = {};
    expand565(c0, palette[0]);
    expand565(c1, palette[1]);
    for (int k = 0; k < 4; ++k) palette[k][3] = 255;
    for (int ch = 0; ch < 3; ++ch) {
        const int a = palette[0][ch], b = palette[1][ch];
        // The order of the two end colours selects the mode. With ends 255 and 0 the four-colour
        // mode adds 170 and 85; the other adds the midpoint 127 and a transparent black.
        if (c0 > c1 || fourColoursOnly) {
            palette[2][ch] = uint8_t((2 * a + b) / 3);
            palette[3][ch] = uint8_t((a + 2 * b) / 3);
        } else {
            palette[2][ch] = uint8_t((a + b) / 2);
            palette[3][ch] = 0;
        }
    }
    if (c0 <= c1 && !fourColoursOnly) palette[3][3] = 0;
    const uint32_t indices =
        uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 | uint32_t(block[7]) << 24;
    // Two bits per texel, with texel 0 at the top left in the lowest bits.
    for (int t = 0; t < 16; ++t) std::copy_n(palette[(indices >> (2 * t)) & 3], 4, texels[t]);
}

void decodeAlpha(const uint8_t* block, uint8_t texels[16][4]) {
    const int a0 = block[0], a1 = block[1];
    int palette[8] = {a0, a1};
    // The order of the ends selects the mode here too. Ends 255 and 0 give six steps between them,
    // the first being 6 * 255 / 7 = 218. Ends 0 and 255 give four steps from 51 on, plus fixed 0
    // and 255.
    if (a0 > a1) {
        for (int k = 1; k < 7; ++k) palette[k + 1] = ((7 - k) * a0 + k * a1) / 7;
    } else {
        for (int k = 1; k < 5; ++k) palette[k + 1] = ((5 - k) * a0 + k * a1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    // The six bytes hold 16 indices of 3 bits, 48 bits in all, so they need a 64-bit value.
    uint64_t bits = 0;
    for (int k = 0; k < 6; ++k) bits |= uint64_t(block[2 + k]) << (8 * k);
    for (int t = 0; t < 16; ++t) texels[t][3] = uint8_t(palette[(bits >> (3 * t)) & 7]);
}

}  // namespace

void decodeDxt(bool dxt5, const uint8_t* blocks, int width, int height, uint8_t* rgba) {
    const int blockSize = dxt5 ? 16 : 8;
    const int across = (width + 3) / 4, down = (height + 3) / 4;
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            const uint8_t* block = blocks + size_t(by * across + bx) * blockSize;
            uint8_t texels[16][4];
            decodeColour(dxt5 ? block + 8 : block, dxt5, texels);
            // Must follow decodeColour(), which sets alpha as well and would overwrite these
            // values.
            if (dxt5) decodeAlpha(block, texels);
            for (int t = 0; t < 16; ++t) {
                const int x = bx * 4 + t % 4, y = by * 4 + t / 4;
                if (x < width && y < height) std::copy_n(texels[t], 4, rgba + (size_t(y) * width + x) * 4);
            }
        }
    }
}

std::vector<uint8_t> encodeDxt(bool dxt5, const uint8_t* rgba, int width, int height, bool highQuality) {
    const int blockSize = dxt5 ? 16 : 8;
    const int across = (width + 3) / 4, down = (height + 3) / 4;
    std::vector<uint8_t> blocks(size_t(across) * down * blockSize);
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            uint8_t texels[16 * 4];
            for (int t = 0; t < 16; ++t) {
                // At width 5 the second block covers columns 4 to 7, and all of them read column
                // 4.
                const int x = std::min(bx * 4 + t % 4, width - 1), y = std::min(by * 4 + t / 4, height - 1);
                std::copy_n(rgba + (size_t(y) * width + x) * 4, 4, texels + t * 4);
            }
            stb_compress_dxt_block(blocks.data() + size_t(by * across + bx) * blockSize, texels, dxt5 ? 1 : 0,
                                   highQuality ? STB_DXT_HIGHQUAL : STB_DXT_NORMAL);
        }
    }
    return blocks;
}

}  // namespace detail
}  // namespace Unigine
