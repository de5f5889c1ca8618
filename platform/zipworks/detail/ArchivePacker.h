#pragma once

#include <string>

namespace ZipInterface::detail {

// Packs the folder into the archive (see CZipWorks::Zip); false with the reason.
bool packFolder(const std::string& srcFolder, const std::string& zipFile, std::string& reason);

}  // namespace ZipInterface::detail
