/*
 * Converts text between wide characters and UTF-8, one code point at a time. Both directions put
 * U+FFFD in place of what they cannot represent and carry on, so neither reports an error.
 */
#include "platform/os/WideText.h"

namespace zkos {

std::string wideToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        // The unsigned type turns a negative wchar_t into a huge value, which the range test then
        // catches.
        auto cp = static_cast<char32_t>(wc);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // U+00E9 becomes C3 A9: the upper bits give 3, the lower six give 0x29.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::wstring utf8ToWide(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p;
        int follow = 0;
        char32_t cp = lead;
        if (lead >= 0xC2 && lead <= 0xDF) { follow = 1; cp = lead & 0x1F; }
        else if (lead >= 0xE0 && lead <= 0xEF) { follow = 2; cp = lead & 0x0F; }
        else if (lead >= 0xF0 && lead <= 0xF4) { follow = 3; cp = lead & 0x07; }
        else if (lead >= 0x80) { follow = -1; }
        // The lead byte counts too: with two bytes left and two to follow, 2 > 2 fails.
        bool valid = follow >= 0 && end - p > follow;
        for (int i = 1; valid && i <= follow; ++i) {
            valid = (p[i] & 0xC0) == 0x80;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // The smallest value each length may carry exposes overlong forms: E0 80 80 decodes to 0,
        // below 0x800.
        const char32_t least = follow == 1 ? 0x80 : follow == 2 ? 0x800 : follow == 3 ? 0x10000 : 0;
        if (!valid || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out += static_cast<wchar_t>(0xFFFD);
            // Only one byte is skipped, so E2 82 41 gives two U+FFFD and then "A".
            ++p;
            continue;
        }
        out += static_cast<wchar_t>(cp);
        p += follow + 1;
    }
    return out;
}

}  // namespace zkos
