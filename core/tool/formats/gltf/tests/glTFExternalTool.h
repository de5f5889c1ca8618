#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testing/ExternalProgram.h"

// Outside programs the glTF tests check our output with.

// Installs the Khronos glTF validator from npm into the build tree on first
// use; false, with the reason, when node or npm are missing or the install
// fails.
bool ensureGltfValidator(const std::filesystem::path& log, std::string& reason);

// The validator over a .gltf or .glb file and its external resources: 0 when
// its report holds no error.
int runGltfValidator(const std::filesystem::path& file, const std::filesystem::path& log);
