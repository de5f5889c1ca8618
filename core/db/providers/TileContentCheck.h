#pragma once

// Whether a fetched 3D Tiles content is whole before it is kept: a server
// that answers 200 with part of the file or with a page of its own must not
// leave that in the cache for good.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ZKSmartDB {

// The first bytes of a binary content ("b3dm", "i3dm", "pnts", "cmpt" or a
// GLB's "glTF") against the size of the whole file: the magic is the one its
// extension (lower case, with the dot) names and the header's byte length is
// the size. Other extensions pass. Empty when it fits, else the reason.
std::wstring CheckContentHeader(const std::wstring& extension, const unsigned char* head, std::size_t headSize,
                                std::uint64_t fileSize);

// The same for a file on disk.
std::wstring CheckContentFile(const std::wstring& absPath);

}  // namespace ZKSmartDB
