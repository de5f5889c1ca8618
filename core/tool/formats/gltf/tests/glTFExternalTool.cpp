/*
 * Installs one fixed version of the validator package into the folder that the node script is
 * later given, so the install must come first.
 */
#include "core/tool/formats/gltf/tests/glTFExternalTool.h"

#include "testing/ExternalProgram.h"

namespace fs = std::filesystem;

bool ensureGltfValidator(const fs::path& log, std::string& reason) {
    return ensureNpmPackage(GLTF_VALIDATOR_DIR, "gltf-validator@2.0.0-dev.3.10", log, reason);
}

int runGltfValidator(const fs::path& file, const fs::path& log) {
    return runProgram({"node", GLTF_VALIDATOR_SCRIPT, GLTF_VALIDATOR_DIR, file.string()}, log);
}
