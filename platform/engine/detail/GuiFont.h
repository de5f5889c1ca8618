#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Unigine {
namespace detail {

// The font the GUI draws with when none is named or the named one cannot be
// loaded (it covers Chinese texts).
constexpr const char* FALLBACK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int DEFAULT_FONT_SIZE = 16;

struct TextSize {
    int width = 0;
    int height = 0;
};

// Spacing added between the glyphs of a line and between lines, in pixels.
struct TextSpacing {
    int horizontal = 0;
    int vertical = 0;
};

// Pixel size of UTF-8 text ("\n" breaks lines) in the font file (below the
// data path; "" or unloadable: the fallback font) at size pixels: the widest
// line's advances and kerning by the lines' height. Bad UTF-8 bytes count as U+FFFD.
// Glyphs missing from the font come from the fallback font.
TextSize measureText(const std::string& font, int size, const char* text, TextSpacing spacing = {});

// Coverage of the text laid out as measureText measures it: width x height
// bytes, row 0 on top, 0 where no glyph covers the pixel.
struct TextImage {
    TextSize size;
    std::vector<uint8_t> coverage;
};
TextImage rasterizeText(const std::string& font, int size, const char* text, TextSpacing spacing = {});

}  // namespace detail
}  // namespace Unigine
