#pragma once

#include <string>

namespace LocalCloud::testing {

// Lower-case hex MD5 of the bytes, computed apart from the service's own code.
std::string md5Hex(const std::string& data);

}  // namespace LocalCloud::testing
