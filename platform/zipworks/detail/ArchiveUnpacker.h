#pragma once

#include <cstdint>
#include <string>

namespace ZipInterface::detail {

// Unpacks the archive into the folder (see CZipWorks::UnZip), its files
// together at most `limit` bytes; false with the reason.
bool unpackArchive(const std::string& zipFile, const std::string& destFolder, std::uint64_t limit,
                   std::string& reason);

}  // namespace ZipInterface::detail
