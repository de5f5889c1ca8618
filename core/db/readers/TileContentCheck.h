#pragma once

// Whether a fetched 3D Tiles content is whole before it is kept: a server
// that answers 200 with part of the file or with a page of its own must not
// leave that in the cache for good.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/db/readers/ReadResult.h"

namespace ZKSmartDB {

// The common header of the binary contents: magic, version and byte length.
struct SZKDBContentHeader
{
    // "b3dm", "i3dm", "pnts", "cmpt" or "glTF"; empty for a content without one.
    std::string magic;
    std::uint32_t version = 0;
    std::uint64_t byteLength = 0;
};

// The first bytes of a binary content against the size of the whole file:
// the magic is the one its extension (lower case, with the dot) names and the
// header's byte length is the size, else an error. A version the format does
// not define (1, a GLB's 2) is a warning. Other extensions pass with no header.
SZKDBReadResult<SZKDBContentHeader> ReadContentHeader(const std::wstring& extension, const unsigned char* head,
                                                      std::size_t headSize, std::uint64_t fileSize);

// The same for a file on disk; an error when it cannot be read.
SZKDBReadResult<SZKDBContentHeader> ReadContentFile(const std::wstring& absPath);

}  // namespace ZKSmartDB
