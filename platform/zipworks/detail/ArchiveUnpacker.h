#pragma once

#include <string>

namespace ZipInterface::detail {

// Unpacks the archive into the folder (see CZipWorks::UnZip); false with the reason.
bool unpackArchive(const std::string& zipFile, const std::string& destFolder, std::string& reason);

}  // namespace ZipInterface::detail
