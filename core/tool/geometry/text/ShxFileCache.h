#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZKSmartTool {

// A font file mapped read-only into memory.
struct ShxMappedFile
{
    int fd = -1;
    const std::uint8_t* begin = nullptr;
    const std::uint8_t* end = nullptr;
    std::string name;
    int refCount = 0;
};

// Process-wide cache of mapped font files: fonts with the same file name share
// one mapping, which lives while any of them holds it. Thread-safe.
class ShxFileCache
{
public:
    ShxFileCache() = delete;

    // The entry of `name` (compared byte for byte), mapping the file on first use;
    // null when the file cannot be opened or mapped. Each success needs a Release.
    static const ShxMappedFile* Open(const std::string& name);
    static void Release(const std::string& name);
};

}  // namespace ZKSmartTool
