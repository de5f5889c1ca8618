#pragma once

#include <string>
#include <vector>

namespace LocalCloud {

// Values of the named cookie in a Cookie header. The header is split at ";"
// and ",", parts trimmed; attributes (Path=/, HttpOnly, …) are parts like any
// other and so never match a cookie name.
std::vector<std::string> CookieValues(const std::string& header, const std::string& name);

} // namespace LocalCloud
