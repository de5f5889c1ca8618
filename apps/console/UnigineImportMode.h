#pragma once

#include <cstdint>
#include <string>

// The engine-scene import mode: an engine without a window on the scene's data
// folder, its node layer loaded, and the project made from it in
// "unigine_import_cache" inside that folder. Texts in the ANSI code page.
struct SUnigineImportArgs
{
    std::string program;  // the program's own first argument
    std::string dataPath;
    std::string projId;
    std::string centre;   // JSON text of three numbers
    std::uint32_t imageWidth = 0;
    std::uint32_t imageHeight = 0;
};

// Prints "unigine import cvt fail" when the import itself fails; nothing when
// the engine or the model database cannot start.
void RunUnigineImport(const SUnigineImportArgs& args);
