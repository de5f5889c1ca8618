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
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1f : length == 3 ? lead & 0x0f : lead & 0x07;
        int read = 1;
        while (length > 1 && read < length && (at[read] & 0xc0) == 0x80) code = (code << 6) | (at[read++] & 0x3f);
        static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
        const bool valid = length > 0 && read == length && code >= SMALLEST[length] && code <= 0x10ffff &&
                           (code < 0xd800 || code > 0xdfff);
        codes.push_back(valid ? code : REPLACEMENT);
        at += valid ? length : 1;
    }
    return codes;
}

// Loaded faces by resolved path; a file FreeType cannot open is remembered as null.
class FontCache {
public:
    ~FontCache() {
        for (auto& [path, face] : faces_)
            if (face) FT_Done_Face(face);
        if (library_) FT_Done_FreeType(library_);
    }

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

int lineWidth(FT_Face face, const std::vector<char32_t>& line, int spacing) {
    long long width = 0;
    FT_UInt previous = 0;
    for (const char32_t code : line) {
        const FT_UInt glyph = FT_Get_Char_Index(face, code);
        if (previous && glyph && FT_HAS_KERNING(face)) {
            FT_Vector kerning{};
            if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kerning) == 0) width += kerning.x;
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0) width += face->glyph->advance.x;
        previous = glyph;
    }
    const long long spaces = line.empty() ? 0 : (long long)(line.size() - 1) * spacing;
    return toPixels(((width + 32) >> 6) + spaces);
}

}  // namespace

TextSize measureText(const std::string& font, int size, const char* text, TextSpacing spacing) {
    TextSize result;
    if (!text || !*text || size <= 0) return result;
    FT_Face face = fonts().face(font);
    if (!face || FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::min(size, MAX_FONT_SIZE))) != 0) return result;
    std::vector<std::vector<char32_t>> lines(1);
    for (const char32_t code : decodeUtf8(text)) {
        if (code == U'\n')
            lines.emplace_back();
        else
            lines.back().push_back(code);
    }
    for (const auto& line : lines) result.width = std::max(result.width, lineWidth(face, line, spacing.horizontal));
    const long long count = (long long)lines.size(), lineHeight = (face->size->metrics.height + 32) >> 6;
    result.height = toPixels(count * lineHeight + (count - 1) * spacing.vertical);
    return result;
}

}  // namespace detail
}  // namespace Unigine
