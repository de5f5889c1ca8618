/*
 * Measures UTF-8 text and renders it to a coverage image with FreeType. Both public functions go
 * through layOut(), which picks a face and a pen position for each glyph, so a measured size
 * matches the image drawn later. Faces come from one cache shared by all texts, and layOut() sets
 * the pixel size on the shared face. The glyphs must therefore be rendered before another layout
 * changes that size.
 */
#include "platform/engine/detail/GuiFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <vector>

#include "platform/engine/Base.h"
#include "platform/engine/detail/Paths.h"

namespace Unigine {
namespace detail {

namespace {

constexpr char32_t REPLACEMENT = 0xfffd;
// Glyph sizes beyond this are refused by FreeType or useless on screen.
constexpr int MAX_FONT_SIZE = 4096;

// Code points of UTF-8 text; a bad or cut sequence gives one U+FFFD per byte.
std::vector<char32_t> decodeUtf8(const char* text) {
    std::vector<char32_t> codes;
    const auto* at = reinterpret_cast<const unsigned char*>(text);
    while (*at) {
        const unsigned char lead = *at;
        // The top bits of the first byte give the length; 0 marks a byte that cannot start a
        // sequence.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        // The length bits are masked off and each further byte adds six bits: E2 82 AC gives 0x2,
        // then 0x82, then 0x20AC.
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1f : length == 3 ? lead & 0x0f : lead & 0x07;
        // Reading stops at the first byte that is not a continuation. The closing zero is such a
        // byte, so a cut sequence does not run past the end.
        int read = 1;
        while (length > 1 && read < length && (at[read] & 0xc0) == 0x80) code = (code << 6) | (at[read++] & 0x3f);
        // The smallest code that needs each length. C0 80 decodes to 0, which is below 0x80, so
        // this overlong form is rejected.
        static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
        const bool valid = length > 0 && read == length && code >= SMALLEST[length] && code <= 0x10ffff &&
                           (code < 0xd800 || code > 0xdfff);
        codes.push_back(valid ? code : REPLACEMENT);
        // After a bad sequence only one byte is skipped, so a good character right behind it is
        // still found.
        at += valid ? length : 1;
    }
    return codes;
}

// Loaded faces by resolved path; a file FreeType cannot open is remembered as null.
class FontCache {
public:
    ~FontCache() {
        // Faces belong to the library, so they are released before it.
        for (auto& [path, face] : faces_)
            if (face) FT_Done_Face(face);
        if (library_) FT_Done_FreeType(library_);
    }

    // An empty name, a missing file or one that does not open leads to the fallback font. The
    // result is null if that fails too, or if FreeType does not start.
    FT_Face face(const std::string& name) {
        if (!library_ && FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return nullptr;
        }
        std::error_code error;
        const std::string path = name.empty() ? "" : resolveExisting(name.c_str());
        if (FT_Face found = path.empty() || !std::filesystem::is_regular_file(path, error) ? nullptr : open(path))
            return found;
        return open(FALLBACK_FONT);
    }

private:
    FT_Face open(const std::string& path) {
        const auto known = faces_.find(path);
        // A remembered null is returned as well, so a broken file is tried and warned about only
        // once.
        if (known != faces_.end()) return known->second;
        FT_Face face = nullptr;
        if (FT_New_Face(library_, path.c_str(), 0, &face) != 0) {
            Log::warning("Gui: cannot load the font \"%s\"", path.c_str());
            face = nullptr;
        }
        faces_[path] = face;
        return face;
    }

    FT_Library library_ = nullptr;
    std::map<std::string, FT_Face> faces_;
};

FontCache& fonts() {
    static FontCache cache;
    return cache;
}

int toPixels(long long value) {
    return int(std::clamp(value, 0LL, (long long)std::numeric_limits<int>::max()));
}

// Largest text image drawn, in pixels.
constexpr long long MAX_TEXT_PIXELS = 1LL << 26;

struct PlacedGlyph {
    // Borrowed from the cache, which releases it.
    FT_Face face;
    FT_UInt glyph;
    long long pen;  // 26.6 pixels from the line start
};

// Glyph positions of every line, with the line height and ascent of the font in pixels.
struct TextLayout {
    std::vector<std::vector<PlacedGlyph>> lines;
    std::vector<int> widths;
    int lineHeight = 0;
    int ascender = 0;
};

// The face that has a glyph for code: the font's, else the fallback's, else the font's own "missing" glyph.
std::pair<FT_Face, FT_UInt> glyphFor(FT_Face face, FT_Face fallback, char32_t code) {
    // FreeType answers 0 for a code the face has no glyph for.
    const FT_UInt glyph = FT_Get_Char_Index(face, code);
    if (glyph || !fallback || fallback == face) return {face, glyph};
    const FT_UInt other = FT_Get_Char_Index(fallback, code);
    return other ? std::make_pair(fallback, other) : std::make_pair(face, glyph);
}

// Returns false for null or empty text, a size of 0 or less, or when no face can be used. Sizes
// above the limit are cut to it.
bool layOut(const std::string& font, int size, const char* text, TextSpacing spacing, TextLayout& layout) {
    if (!text || !*text || size <= 0) return false;
    FT_Face face = fonts().face(font);
    const FT_UInt pixels = FT_UInt(std::min(size, MAX_FONT_SIZE));
    if (!face || FT_Set_Pixel_Sizes(face, 0, pixels) != 0) return false;
    // An empty name gives the fallback face. It needs the same pixel size, as its glyphs can stand
    // in the same line.
    FT_Face fallback = fonts().face("");
    if (fallback && fallback != face && FT_Set_Pixel_Sizes(fallback, 0, pixels) != 0) fallback = nullptr;
    // There is at least one line, and each newline adds another, even at the end of the text.
    layout.lines.assign(1, {});
    long long pen = 0;
    FT_Face previousFace = nullptr;
    FT_UInt previous = 0;
    for (const char32_t code : decodeUtf8(text)) {
        if (code == U'\n') {
            layout.lines.emplace_back();
            pen = 0;
            // A zero here keeps kerning from reaching across the line break.
            previous = 0;
            continue;
        }
        const auto [glyphFace, glyph] = glyphFor(face, fallback, code);
        // Glyph numbers only have meaning within their own face, so a pair from two faces gets no
        // kerning.
        if (previous && glyph && glyphFace == previousFace && FT_HAS_KERNING(glyphFace)) {
            FT_Vector kerning{};
            if (FT_Get_Kerning(glyphFace, previous, glyph, FT_KERNING_DEFAULT, &kerning) == 0)
                pen += kerning.x;
        }
        // Extra spacing goes between glyphs, not before the first of a line. Pen positions are in
        // 1/64 pixel, hence the factor.
        if (!layout.lines.back().empty()) pen += (long long)spacing.horizontal * 64;
        layout.lines.back().push_back({glyphFace, glyph, pen});
        if (FT_Load_Glyph(glyphFace, glyph, FT_LOAD_DEFAULT) == 0) pen += glyphFace->glyph->advance.x;
        previousFace = glyphFace;
        previous = glyph;
        layout.widths.resize(layout.lines.size());
        // Adding 32 rounds to the nearest pixel: a pen at 100 is about 1.56 pixels and gives 132
        // >> 6 = 2.
        layout.widths.back() = toPixels((pen + 32) >> 6);
    }
    // Lines without glyphs at the end get a width of 0 here.
    layout.widths.resize(layout.lines.size());
    // Line metrics come from the main face alone, so fallback glyphs do not change the line
    // distance.
    layout.lineHeight = toPixels((face->size->metrics.height + 32) >> 6);
    layout.ascender = toPixels((face->size->metrics.ascender + 32) >> 6);
    return true;
}

TextSize sizeOf(const TextLayout& layout, TextSpacing spacing) {
    TextSize result;
    for (const int width : layout.widths) result.width = std::max(result.width, width);
    const long long count = (long long)layout.lines.size();
    // Spacing counts only between lines: three lines of 20 with a spacing of 4 give 60 + 8 = 68. A
    // negative total becomes 0.
    result.height = toPixels(count * layout.lineHeight + (count - 1) * spacing.vertical);
    return result;
}

// Adds the rendered glyph's coverage at its place, clipped to the image.
void drawGlyph(const FT_Bitmap& bitmap, int left, int top, TextImage& image) {
    const int width = image.size.width, height = image.size.height;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = top + int(row);
        if (y < 0 || y >= height) continue;
        // Rows are pitch bytes apart, which can differ from the bitmap's width.
        const unsigned char* source = bitmap.buffer + (long long)row * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const int x = left + int(column);
            if (x < 0 || x >= width) continue;
            uint8_t& covered = image.coverage[size_t(y) * size_t(width) + size_t(x)];
            // Where glyphs overlap the stronger coverage stays; a sum could overflow the byte.
            covered = std::max(covered, source[column]);
        }
    }
}

}  // namespace

TextSize measureText(const std::string& font, int size, const char* text, TextSpacing spacing) {
    TextLayout layout;
    return layOut(font, size, text, spacing, layout) ? sizeOf(layout, spacing) : TextSize();
}

TextImage rasterizeText(const std::string& font, int size, const char* text, TextSpacing spacing) {
    TextImage image;
    TextLayout layout;
    if (!layOut(font, size, text, spacing, layout)) return image;
    image.size = sizeOf(layout, spacing);
    // The product is taken in 64 bits, as two large int sizes could overflow. An image of
    // 8192x8192 is exactly at the limit and still drawn.
    if ((long long)image.size.width * image.size.height > MAX_TEXT_PIXELS) {
        Log::error("Gui: text of %dx%d pixels is too large to draw", image.size.width, image.size.height);
        return TextImage();
    }
    image.coverage.assign(size_t(image.size.width) * size_t(image.size.height), 0);
    for (size_t line = 0; line < layout.lines.size(); ++line) {
        // With a line height of 20, a spacing of 4 and an ascender of 15, the third line's
        // baseline is at 2 * 24 + 15 = 63.
        const int baseline = int(line) * (layout.lineHeight + spacing.vertical) + layout.ascender;
        for (const PlacedGlyph& placed : layout.lines[line]) {
            if (FT_Load_Glyph(placed.face, placed.glyph, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot slot = placed.face->glyph;
            // drawGlyph() reads one byte per pixel, so bitmaps in other formats are skipped.
            if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
            // bitmap_top counts upwards from the baseline while image rows count down, so it is
            // subtracted.
            drawGlyph(slot->bitmap, int((placed.pen + 32) >> 6) + slot->bitmap_left,
                      baseline - slot->bitmap_top, image);
        }
    }
    return image;
}

}  // namespace detail
}  // namespace Unigine
