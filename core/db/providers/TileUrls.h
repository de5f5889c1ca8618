#pragma once

// Request texts of the terrain and map tile provider.
#include <string>

namespace ZKSmartDB {

// "scheme://host[:port]" and the rest of the URL (beginning with "/"), so
// that requests to one server share its client; false for a text without
// "scheme://".
bool SplitUrlOrigin(const std::wstring& url, std::wstring& origin, std::wstring& rest);

}  // namespace ZKSmartDB
