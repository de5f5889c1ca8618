// The GLB and b3dm reader over arbitrary bytes. A document that was read is
// flattened primitive by primitive through accessor views, where every point,
// line and triangle must name one of the primitive's positions, and written
// back as GLB and b3dm. Reading, flattening and writing report every failure
// by result.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
            // A failed flattening keeps what it appended, which must hold too.
            (void)ygltf::FlattenPrimitive(document, *primitive, scene);
            if (!namesItsPositions(scene)) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!file) return 0;
    ygltf::Result<std::unique_ptr<ygltf::glTF>> read =
        ygltf::ReadGlbStream(ygltf::glTFFileHandle(file), kNoDirectory, kLenientBufferLoad, nullptr);
    if (!read) return 0;
    ygltf::glTF& document = *read.value();
    flattenAll(document);
    (void)ygltf::WriteGltfBinary("/dev/null", document, false);
    (void)ygltf::WriteGltfBinary("/dev/null", document, true);
    return 0;
}
