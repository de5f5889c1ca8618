#pragma once

#include <string>

namespace zkos {

// UTF-8 form of a wide text. wchar_t holds Unicode code points on Linux; values
// that are not code points (surrogates, beyond U+10FFFF) become U+FFFD.
std::string wideToUtf8(const std::wstring& text);

}  // namespace zkos
