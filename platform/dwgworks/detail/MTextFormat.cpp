/*
 * Turns MTEXT markup into plain lines in one scan from left to right. Ordinary characters go to
 * the current line; after a backslash the next character decides between a line break, a literal,
 * a toggle, a code point and a code whose argument runs to a semicolon. Of those arguments only
 * stacked fractions and the font switches leave a trace in the result.
 */
#include "platform/dwgworks/detail/MTextFormat.h"

#include <cwctype>

namespace DwgWorks::detail {
namespace {

// Codes whose argument runs to the next ";".
bool takesArgument(wchar_t code)
{
    switch (code) {
    case L'A': case L'C': case L'c': case L'F': case L'f': case L'H': case L'Q': case L'T': case L'W': case L'p':
        return true;
    default:
        return false;
    }
}

// Toggles without an argument: underline, overline, strike-through.
bool isToggle(wchar_t code)
{
    return code == L'L' || code == L'l' || code == L'O' || code == L'o' || code == L'K' || code == L'k';
}

std::wstring stacked(const std::wstring& argument)
{
    std::wstring result = argument;
    for (wchar_t& c : result)
        if (c == L'^' || c == L'#') c = L'/';
    return result;
}

void noteFont(wchar_t code, const std::wstring& argument, MTextContent& content)
{
    // The first switch wins. An empty "\f" name sets neither field, so the next switch still
    // counts.
    if (!content.trueTypeFont.empty() || content.shxFont) return;
    if (code == L'F') {
        content.shxFont = true;
        return;
    }
    // "Arial|b0|i0" gives "Arial"; without a bar, find returns npos and substr takes the whole
    // argument.
    const std::size_t bar = argument.find(L'|');
    content.trueTypeFont = argument.substr(0, bar);
}

}  // namespace

MTextContent plainMText(const std::wstring& text)
{
    MTextContent content;
    std::wstring line;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const wchar_t c = text[i];
        if (c == L'{' || c == L'}') continue;
        // A backslash that ends the text has no code after it and is kept as a character.
        if (c != L'\\' || i + 1 == size) {
            line += c;
            continue;
        }
        const wchar_t code = text[++i];
        if (code == L'P' || code == L'N') {
            content.lines.push_back(line);
            line.clear();
        } else if (code == L'~') {
            line += L' ';
        } else if (code == L'\\' || code == L'{' || code == L'}') {
            line += code;
        } else if (isToggle(code)) {
            continue;
        } else if (code == L'U' && i + 5 < size && text[i + 1] == L'+') {
            const std::wstring hex = text.substr(i + 2, 4);
            bool valid = true;
            for (wchar_t h : hex) valid = valid && std::iswxdigit(h);
            if (!valid) {
                // Only the U is added and the scan goes on at the plus, so "\U+12G4" comes out as
                // "U+12G4".
                line += code;
                continue;
            }
            line += static_cast<wchar_t>(std::stoul(hex, nullptr, 16));
            i += 5;
        } else if (code == L'S' || takesArgument(code)) {
            const std::size_t end = text.find(L';', i + 1);
            const std::wstring argument = text.substr(i + 1, end == std::wstring::npos ? std::wstring::npos : end - i - 1);
            if (code == L'S') line += stacked(argument);
            if (code == L'f' || code == L'F') noteFont(code, argument, content);
            // The loop's own increment steps past the semicolon; without one, the rest of the text
            // was the argument and the loop ends.
            i = end == std::wstring::npos ? size : end;
        } else {
            line += code;
        }
    }
    // The last line has no break after it, so even an empty text gives one (empty) line.
    content.lines.push_back(line);
    return content;
}

}  // namespace DwgWorks::detail
