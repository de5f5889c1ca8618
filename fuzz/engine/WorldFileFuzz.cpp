#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/engine/detail/Paths.h"
#include "platform/engine/detail/WorldLoader.h"

// Arbitrary bytes as a ".world" file in a data folder of its own: read (render
// settings, script, nodes), then unloaded.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        char pattern[] = "/tmp/engine-world-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return made ? std::string(made) + "/" : std::string();
    }();
    if (folder.empty()) return 0;
    Unigine::detail::setDataPath(folder);
    std::ofstream(folder + "fuzz.world", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    Unigine::detail::WorldLoader::load("fuzz");
    Unigine::detail::WorldLoader::unload();
    return 0;
}
