#pragma once

#include <cstdio>
#include <string>

namespace ZKSmartFormat::detail {

// fopen of a path written with "\" or "/" separators; null for an empty path or
// a file that cannot be opened without error.
std::FILE* openFile(const std::string& path, const char* mode);

}  // namespace ZKSmartFormat::detail
