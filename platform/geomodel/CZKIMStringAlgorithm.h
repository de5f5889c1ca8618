#pragma once

#include <string>

namespace ZKIM {
namespace ALGORITHM {

// "ANSI" text is UTF-8 on this platform; wide text holds Unicode code points.
class CZKIMStringAlgorithm
{
public:
    // Invalid UTF-8 sequences become U+FFFD.
    static std::wstring AnsiToUnicode(const std::string& text);
    // Values that are not code points (surrogates, above U+10FFFF) become U+FFFD.
    static std::string UnicodeToAnsi(const std::wstring& text);
};

}  // namespace ALGORITHM
}  // namespace ZKIM
