/*
 * Opens a file through a copy of the path in which backslashes have become slashes.
 */
#include "platform/format/detail/FileOpen.h"

#include <algorithm>

namespace ZKSmartFormat::detail {

std::FILE* openFile(const std::string& path, const char* mode)
{
    if (path.empty())
        return nullptr;
    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    std::FILE* file = std::fopen(slashed.c_str(), mode);
    // A stream that is already in error is closed here, since the caller receives only null.
    if (file != nullptr && std::ferror(file) != 0) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

}  // namespace ZKSmartFormat::detail
