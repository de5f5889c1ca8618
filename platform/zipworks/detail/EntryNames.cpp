/*
 * Turns stored entry names into UTF-8 and then into relative paths. decodeEntryName tries the
 * possible encodings in a fixed order and has no failure result; entryRelativePath rebuilds a name
 * part by part and refuses those that could lead out of the target folder. Decoding belongs first:
 * a GB18030 character may contain the byte of "\", which the path step would take for a separator,
 * while in UTF-8 that byte is only ever the character itself.
 */
#include "platform/zipworks/detail/EntryNames.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace ZipInterface::detail {
namespace {

bool isAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isValidUtf8(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p++;
        int follow = 0;
        char32_t cp = 0;
        if (lead < 0x80) continue;
        // C0, C1 and anything above F4 cannot start a valid sequence. C3 A9 gives 3 from the lead
        // byte, then 3 << 6 | 0x29 = 0xE9.
        if (lead >= 0xC2 && lead <= 0xDF) { follow = 1; cp = lead & 0x1F; }
        else if (lead >= 0xE0 && lead <= 0xEF) { follow = 2; cp = lead & 0x0F; }
        else if (lead >= 0xF0 && lead <= 0xF4) { follow = 3; cp = lead & 0x07; }
        else return false;
        if (end - p < follow) return false;
        for (int i = 0; i < follow; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (*p & 0x3F);
        }
        const char32_t least = follow == 1 ? 0x80 : follow == 2 ? 0x800 : 0x10000;
        // Refuses overlong forms, such as E0 80 80 for zero, values beyond Unicode and the
        // surrogates.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    }
    return true;
}

// The UTF-8 form of GB18030 bytes; false when they do not decode.
bool fromGb18030(const std::string& bytes, std::string& utf8)
{
    const iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = bytes;
    // Four bytes of output for each byte of input is more than the conversion can need, so it does
    // not stop for lack of room.
    std::string out(bytes.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (converted == static_cast<size_t>(-1) || inLeft != 0) return false;
    out.resize(out.size() - outLeft);
    utf8 = std::move(out);
    return true;
}

}  // namespace

std::string decodeEntryName(const std::string& raw, const std::string& strict)
{
    if (strict == raw || isAscii(raw)) return raw;
    std::string utf8;
    // GB18030 goes before UTF-8, so bytes valid in both are read as GB18030.
    if (fromGb18030(raw, utf8)) return utf8;
    if (isValidUtf8(raw)) return raw;
    return strict;
}

bool entryRelativePath(const std::string& name, std::string& path, std::string& reason)
{
    std::string slashed = name;
    // Done before the checks, so that "\x" counts as absolute and "..\x" as having a parent part.
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    if (!slashed.empty() && slashed.front() == '/') {
        reason = "absolute path";
        return false;
    }
    if (slashed.size() >= 2 && slashed[1] == ':' && std::isalpha(static_cast<unsigned char>(slashed[0]))) {
        reason = "drive letter";
        return false;
    }
    std::string joined;
    std::istringstream parts(slashed);
    for (std::string part; std::getline(parts, part, '/');) {
        // "a\b//./c/" becomes "a/b/c"; a name with nothing but such parts gives an empty path and
        // still succeeds.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            reason = "parent folder part \"..\"";
            return false;
        }
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    path = std::move(joined);
    return true;
}

}  // namespace ZipInterface::detail
