#pragma once

#include <string>

namespace LocalCloud {

// A version of the update service: decimal numbers joined by ".", such as "2.1.10".
bool IsVersionNumber(const std::string& text);

// Negative, 0 or positive as a is below, equal to or above b, comparing the
// numbers part by part ("1.10.0" is above "1.9.3"); a missing part counts as 0.
int CompareVersions(const std::string& a, const std::string& b);

} // namespace LocalCloud
