#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/detail/NodeFile.h"
#include "platform/engine/detail/WorldLoader.h"

// Arbitrary bytes as a ".node" document: refused or read into nodes, which the
// world then destroys.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Unigine::Ptr<Unigine::Node>> roots;
    Unigine::detail::readNodesText(text.c_str(), roots);
    for (auto& root : roots) root.destroy();
    Unigine::detail::WorldLoader::unload();
    return 0;
}
