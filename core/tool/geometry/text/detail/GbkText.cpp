/*
 * Converts wide text to GBK bytes through iconv, one character at a time, so a character GBK lacks
 * costs one '?' and not the rest of the text.
 */
#include "core/tool/geometry/text/detail/GbkText.h"

#include <iconv.h>

#include <cstring>

#include "platform/geomodel/CZKIMStringAlgorithm.h"

namespace ZKSmartTool {
namespace detail {

std::string WideToGbk(const std::wstring& text)
{
    iconv_t converter = iconv_open("GBK", "WCHAR_T");
    // No converter is open on this path, so nothing needs closing.
    if (converter == reinterpret_cast<iconv_t>(-1))
        return ZKIM::ALGORITHM::CZKIMStringAlgorithm::UnicodeToAnsi(text);
    std::string result;
    for (wchar_t c : text)
    {
        char in[sizeof(wchar_t)];
        std::memcpy(in, &c, sizeof(c));
        char out[8];
        char* inAt = in;
        char* outAt = out;
        std::size_t inLeft = sizeof(in);
        std::size_t outLeft = sizeof(out);
        if (iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1))
        {
            // Returns the converter to its initial state, so a failed character cannot affect the
            // next one.
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
            result += '?';
            continue;
        }
        result.append(out, static_cast<std::size_t>(outAt - out));
    }
    iconv_close(converter);
    return result;
}

}  // namespace detail
}  // namespace ZKSmartTool
