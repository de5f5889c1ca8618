// The GLB and b3dm reader over arbitrary bytes. A document that was read is
// flattened primitive by primitive through accessor views, where every point,
// line and triangle must name one of the primitive's positions, and written
// back as GLB and b3dm. The file functions report every failure by result;
// the only exception allowed is flattening's out-of-range index between the
// document's objects.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/tool/formats/gltf/glTFFile.h"
#include "core/tool/formats/scene/glTFFlatten.h"

namespace {

// Relative uris of the input resolve here, where nothing exists.
constexpr const char* kNoDirectory = "/nonexistent-glb-fuzz/";
// Buffer data loaded, images not decoded, missing resources skipped.
constexpr ygltf::glTFGlbReadOptions kLenientBufferLoad{true, false, true};

bool namesItsPositions(const ygltf::ScenePrimitive& scene) {
    const auto held = [&scene](std::int64_t v) { return v >= 0 && std::size_t(v) < scene.positions.size(); };
    for (std::int32_t v : scene.points)
        if (!held(v)) return false;
    for (const auto& line : scene.lines)
        if (!held(line[0]) || !held(line[1])) return false;
    for (const auto& triangle : scene.triangles)
        if (!held(triangle[0]) || !held(triangle[1]) || !held(triangle[2])) return false;
    return true;
}

void flattenAll(const ygltf::glTF& document) {
    for (const auto& mesh : document.meshes) {
        for (const auto& primitive : mesh->primitives) {
            ygltf::ScenePrimitive scene;
            try {
                ygltf::FlattenPrimitive(document, *primitive, scene);
                if (!namesItsPositions(scene)) std::abort();
            } catch (const std::out_of_range&) {
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!file) return 0;
    std::string error;
    std::unique_ptr<ygltf::glTF> document =
        ygltf::ReadGlbStream(ygltf::glTFFileHandle(file), kNoDirectory, kLenientBufferLoad, &error, nullptr);
    if (!document) return 0;
    flattenAll(*document);
    ygltf::WriteGltfBinary("/dev/null", *document, false);
    ygltf::WriteGltfBinary("/dev/null", *document, true);
    return 0;
}
