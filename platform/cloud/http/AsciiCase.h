#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace LocalCloud {

// The text with ASCII letters in lower case (header names, options, parameter names).
inline std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace LocalCloud
