#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZipInterface::detail {

// Reads `size` bytes at `offset` of the archive into `out`; false when they are not there.
using ReadAt = std::function<bool(std::uint64_t offset, void* out, std::size_t size)>;

// Where an entry lies in the archive, from its central record and local header.
struct EntryExtent
{
    std::string name;  // stored bytes
    std::uint64_t compressedSize = 0;
    std::uint64_t start = 0;  // the local header
    std::uint64_t end = 0;  // past the compressed data
};

// The entries of the central directory in its order, found through the end
// record (and the zip64 one). False, with the reason, when the directory is not
// where the end record puts it, ends elsewhere than at the end record (an end
// record zeroed or pointing astray), or an entry's local header or data lies
// outside the space before the directory.
bool readCentralDirectory(const ReadAt& read, std::uint64_t archiveSize, std::vector<EntryExtent>& entries,
                          std::string& reason);

// False, with the reason naming both, when the data of two entries overlaps:
// each entry must own its bytes, or a small archive could unpack one stream
// many times over.
bool checkExtentsApart(const std::vector<EntryExtent>& entries, std::string& reason);

}  // namespace ZipInterface::detail
