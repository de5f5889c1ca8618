#pragma once

// Request texts of the terrain and map tile provider.
#include <string>

namespace ZKSmartDB {

// A text to put after "name=" in a URL query: every byte of its UTF-8 form
// that could end the value or the query ("&", "=", "+", "#", "%", spaces and
// the like, and every non-ASCII byte) is percent-encoded.
std::wstring EscapeQueryValue(const std::wstring& value);

// "scheme://host[:port]" and the rest of the URL (beginning with "/"), so
// that requests to one server share its client; false for a text without
// "scheme://".
bool SplitUrlOrigin(const std::wstring& url, std::wstring& origin, std::wstring& rest);

}  // namespace ZKSmartDB
