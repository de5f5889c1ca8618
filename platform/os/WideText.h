#pragma once

#include <string>

namespace zkos {

// UTF-8 form of a wide text. wchar_t holds Unicode code points on Linux; values
// that are not code points (surrogates, beyond U+10FFFF) become U+FFFD.
std::string wideToUtf8(const std::wstring& text);

// Wide form of UTF-8 text; a byte that starts no valid sequence (overlong,
// surrogate, beyond U+10FFFF, cut short) becomes U+FFFD.
std::wstring utf8ToWide(const std::string& text);

}  // namespace zkos
