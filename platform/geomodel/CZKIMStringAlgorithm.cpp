/*
 * Converts between UTF-8 bytes and wide strings holding one code point per element. Both
 * directions replace bad input with U+FFFD and carry on, so neither reports failure.
 */
#include "platform/geomodel/CZKIMStringAlgorithm.h"

namespace ZKIM {
namespace ALGORITHM {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Picks the shortest form for the code; callers pass valid code points only. U+00E9 becomes the
// bytes C3 A9.
void appendUtf8(char32_t code, std::string& out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::wstring CZKIMStringAlgorithm::AnsiToUnicode(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t code = 0;
        // Smallest code that needs this many bytes. It rejects overlong forms: C0 80 decodes to 0,
        // which is below 0x80.
        char32_t minimum = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            minimum = 0x10000;
        }
        // Length stays 0 when the lead is a stray continuation byte or is F8 and above; the size
        // test keeps the loop below within the text.
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = isContinuation(next);
            code = (code << 6) | (next & 0x3F);
        }
        valid = valid && code >= minimum && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            // Skip the lead byte and any continuation bytes that follow it.
            out += static_cast<wchar_t>(replacementCharacter);
            // One replacement stands for the whole broken run: E2 82 41 gives U+FFFD and then the
            // letter A, because 41 is not a continuation byte and is read again as a lead.
            ++i;
            while (i < text.size() && isContinuation(static_cast<unsigned char>(text[i])))
                ++i;
            continue;
        }
        // Codes above U+FFFF are stored as one element, not as a surrogate pair, so wchar_t must
        // be wide enough for them.
        out += static_cast<wchar_t>(code);
        i += length;
    }
    return out;
}

std::string CZKIMStringAlgorithm::UnicodeToAnsi(const std::wstring& text)
{
    std::string out;
    // Only a starting size, since a character can take up to four bytes.
    out.reserve(text.size());
    for (wchar_t character : text) {
        // Where wchar_t is signed, a negative value turns into a very large one here and fails the
        // range test.
        char32_t code = static_cast<char32_t>(character);
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = replacementCharacter;
        appendUtf8(code, out);
    }
    return out;
}

}  // namespace ALGORITHM
}  // namespace ZKIM
