#pragma once

#include <string>

namespace ZipInterface::detail {

// libzip's text of an error code.
std::string libzipErrorText(int code);

}  // namespace ZipInterface::detail
