#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/engine/detail/MeshData.h"

// Arbitrary bytes as a ".mesh" or ".anim" file: refused or read, and what is read
// writes back to the same bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string reason;
    Unigine::detail::MeshData mesh;
    if (Unigine::detail::readMeshFile(data, size, mesh, reason)) {
        const auto written = Unigine::detail::writeMeshFile(mesh);
        if (written.size() != size || !std::equal(written.begin(), written.end(), data)) std::abort();
    }
    Unigine::detail::MeshAnimation animation;
    if (Unigine::detail::readAnimationFile(data, size, animation, reason)) {
        const auto written = Unigine::detail::writeAnimationFile(animation);
        if (written.size() != size || !std::equal(written.begin(), written.end(), data)) std::abort();
    }
    return 0;
}
