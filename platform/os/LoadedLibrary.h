#pragma once

#include <filesystem>

namespace zkos {

// The file of the loaded shared library or program that holds the code or data
// at address, as the dynamic loader opened it; empty when no loaded file holds it.
std::filesystem::path LoadedFileOf(const void* address);

}  // namespace zkos
