#include "core/tool/util/UrlEscape.h"

#include <cstddef>
#include <cstring>

#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool {

namespace {

bool isHex(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Percent-encodes every byte of the text's UTF-8 form but ASCII letters and
// digits and the characters of kept; with keepEscapes valid "%XX" escapes stay.
std::wstring percentEncode(const std::wstring& text, const char* kept, bool keepEscapes)
{
    static const char* const hex = "0123456789ABCDEF";
    const std::string bytes = CZKTLStrTool::CvtWStrToUtf8(text);
    std::string escaped;
    escaped.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        const bool validEscape = keepEscapes && c == '%' && i + 2 < bytes.size() && isHex(bytes[i + 1]) &&
                                 isHex(bytes[i + 2]);
        if (alnum || validEscape || (c != 0 && c < 0x80 && std::strchr(kept, c))) {
            escaped += char(c);
            continue;
        }
        escaped += '%';
        escaped += hex[c >> 4];
        escaped += hex[c & 15];
    }
    return CZKTLStrTool::CvtUtf8ToWStr(escaped);
}

}  // namespace

std::wstring EscapeRequestPath(const std::wstring& path)
{
    // Unreserved characters, sub-delimiters, ":", "@" and "/".
    return percentEncode(path, "-._~!$&'()*+,;=:@/", true);
}

std::wstring EscapeQueryValue(const std::wstring& value)
{
    // Unreserved characters and the delimiters that cannot end a query value.
    return percentEncode(value, "-._~!$'()*,;:@/?", false);
}

}  // namespace ZKSmartTool
