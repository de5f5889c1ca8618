#pragma once

#include <filesystem>

namespace zkos {

// Folder for per-user runtime files such as lock files: $XDG_RUNTIME_DIR when it
// names an existing folder, otherwise the temporary folder.
std::filesystem::path runtimeDir();

}  // namespace zkos
