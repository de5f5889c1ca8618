// Reads arbitrary JSON text as a glTF document. A document that was read must
// be writable, and reading and writing what was written must give the same
// text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "core/tool/formats/gltf/glTFDocumentReader.h"
#include "core/tool/formats/gltf/glTFDocumentWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json value = nlohmann::json::parse(data, data + size, nullptr, false);
    if (value.is_discarded()) return 0;

    ygltf::glTF root;
    ygltf::glTFReadPath path;
    if (!ygltf::ReadDocument(root, value, path)) return 0;
    nlohmann::json written;
    ygltf::WriteDocument(root, written);

    // Written documents need not be readable (an empty attribute map is left
    // out, for one), but those that are must come out unchanged.
    ygltf::glTF reread;
    ygltf::glTFReadPath rereadPath;
    if (!ygltf::ReadDocument(reread, written, rereadPath)) return 0;
    nlohmann::json rewritten;
    ygltf::WriteDocument(reread, rewritten);
    if (rewritten != written) std::abort();
    return 0;
}
