#pragma once

// Percent-encoding of the texts that requests put into a URL: a path appended
// to a base URL and the value of a query parameter.
#include <string>

namespace ZKSmartTool {

// A path to append to a base URL as it stands: every character that may not
// appear in a URL path is percent-encoded as UTF-8, while "/" and valid "%XX"
// escapes are kept, so the request can neither leave the path nor carry a
// query or a fragment.
std::wstring EscapeRequestPath(const std::wstring& path);

// A text to put after "name=" in a URL query: every byte of its UTF-8 form
// that could end the value or the query ("&", "=", "+", "#", "%", spaces and
// the like, and every non-ASCII byte) is percent-encoded; ":" and "/" stay.
std::wstring EscapeQueryValue(const std::wstring& value);

}  // namespace ZKSmartTool
