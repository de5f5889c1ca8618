#pragma once

#include <filesystem>
#include <string>

#include "testing/ExternalProgram.h"

// Lays the engine data folder as programs get it, with tools/install_engine_data;
// false with the tool's output when it fails.
inline bool installEngineData(const std::filesystem::path& folder, std::string& output) {
    const std::filesystem::path log = folder.string() + ".install.log";
    const int code = runProgram({ZK_INSTALL_ENGINE_DATA, folder.string()}, log);
    output = fileText(log);
    std::error_code ignored;
    std::filesystem::remove(log, ignored);
    return code == 0;
}
