// The header check of fetched 3D Tiles contents over arbitrary bytes: the
// first byte picks the extension, the rest is the file. A content passes only
// with its magic and a byte length equal to its size; a version is never an error.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/db/readers/TileContentCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const wchar_t* const extensions[] = {L".b3dm", L".i3dm", L".pnts", L".cmpt", L".glb", L".gltf"};
    const std::wstring extension = extensions[data[0] % 6];
    const std::uint8_t* file = data + 1;
    const std::size_t fileSize = size - 1;
    const bool passed = ZKSmartDB::ReadContentHeader(extension, file, fileSize, fileSize).Ok();
    if (passed && extension != L".gltf") {
        if (fileSize < 12)
            __builtin_trap();
        const std::uint64_t length =
            std::uint64_t(file[8]) | std::uint64_t(file[9]) << 8 | std::uint64_t(file[10]) << 16 | std::uint64_t(file[11]) << 24;
        if (length != fileSize)
            __builtin_trap();
    }
    // A header that passes for its whole file fails for any other size.
    if (passed && extension != L".gltf" && ZKSmartDB::ReadContentHeader(extension, file, fileSize, fileSize + 1).Ok())
        __builtin_trap();
    return 0;
}
