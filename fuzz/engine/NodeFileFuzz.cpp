#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/detail/NodeFile.h"
#include "platform/engine/detail/Paths.h"
#include "platform/engine/detail/WorldLoader.h"

// Arbitrary bytes as "fuzz.node" in a data folder of its own, so that its
// layers and references may name it again: refused or read into nodes, which
// the world then destroys.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        char pattern[] = "/tmp/engine-node-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return made ? std::string(made) + "/" : std::string();
    }();
    if (folder.empty()) return 0;
    Unigine::detail::setDataPath(folder);
    std::ofstream(folder + "fuzz.node", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::vector<Unigine::Ptr<Unigine::Node>> roots;
    Unigine::detail::readNodesFile("fuzz.node", roots);
    for (auto& root : roots) root.destroy();
    Unigine::detail::WorldLoader::unload();
    return 0;
}
