// The Khronos glTF validator over GLB files of our writer.
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/tool/formats/gltf/glTFFile.h"
#include "core/tool/formats/gltf/tests/glTFExternalTool.h"
#include "core/tool/formats/gltf/tests/glTFTestFolder.h"

using namespace ygltf;

namespace {

// One triangle whose positions and indices fill the first buffer (10 bytes
// of data in a 42-byte buffer, so that the chunk gets zero padding).
std::unique_ptr<glTF> triangleDocument() {
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::uint16_t indices[] = {0, 1, 2};
    std::string bytes(sizeof positions + sizeof indices, '\0');
    std::memcpy(bytes.data(), positions, sizeof positions);
    std::memcpy(bytes.data() + sizeof positions, indices, sizeof indices);
    auto document = DocumentWithBuffer(static_cast<int>(bytes.size()), bytes);
    for (int offset : {0, static_cast<int>(sizeof positions)}) {
        auto view = std::make_unique<glTFBufferView>();
        view->buffer = 0;
        view->byteOffset = offset;
        view->byteLength = offset == 0 ? sizeof positions : sizeof indices;
        document->bufferViews.push_back(std::move(view));
    }
    auto position = std::make_unique<glTFAccessor>();
    position->bufferView = 0;
    position->componentType = glTFAccessorComponentType::Float;
    position->count = 3;
    position->type = glTFAccessorType::Vec3;
    position->min = {0, 0, 0};
    position->max = {1, 1, 0};
    document->accessors.push_back(std::move(position));
    auto index = std::make_unique<glTFAccessor>();
    index->bufferView = 1;
    index->componentType = glTFAccessorComponentType::UnsignedShort;
    index->count = 3;
    index->type = glTFAccessorType::Scalar;
    document->accessors.push_back(std::move(index));
    auto primitive = std::make_unique<glTFMeshPrimitive>();
    primitive->attributes["POSITION"] = 0;
    primitive->indices = 1;
    auto mesh = std::make_unique<glTFMesh>();
    mesh->primitives.push_back(std::move(primitive));
    document->meshes.push_back(std::move(mesh));
    auto node = std::make_unique<glTFNode>();
    node->mesh = 0;
    document->nodes.push_back(std::move(node));
    auto scene = std::make_unique<glTFScene>();
    scene->nodes = {0};
    document->scenes.push_back(std::move(scene));
    document->scene = 0;
    return document;
}

}  // namespace

TEST(glTFValidator, FindsNoErrorInOurGlbFiles) {
    glTFTestFolder folder;
    const std::string log = folder / "validator.log";
    std::string reason;
    if (!ensureGltfValidator(log, reason)) GTEST_SKIP() << reason;
    const std::string triangle = folder / "doc/triangle.glb";
    const std::string empty = folder / "doc/empty.glb";
    ASSERT_TRUE(WriteGltfBinary(triangle, *triangleDocument(), false));
    ASSERT_TRUE(WriteGltfBinary(empty, *DocumentWithBuffer(-1, ""), false));
    for (const std::string& file : {triangle, empty}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(runGltfValidator(file, log), 0) << fileText(log);
    }
}
