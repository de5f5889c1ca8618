// Independent readers over GLB files of our writer, and over the GLB inside
// our b3dm tiles: the Khronos glTF validator and tinygltf.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Before tinygltf, which includes the JSON library with hidden visibility.
#include "core/tool/formats/gltf/glTFFile.h"
#include "core/tool/formats/gltf/tests/glTFExternalTool.h"
#include "core/tool/formats/gltf/tests/glTFTestFolder.h"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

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

// Our GLB files: one triangle, a document without buffers, and the GLBs cut
// out of one-triangle tiles whose JSON lengths run through eight values, so
// that some need padding to end on 8 bytes. Their paths.
std::vector<std::string> writeGlbFiles(const glTFTestFolder& folder) {
    const std::string triangle = folder / "doc/triangle.glb";
    const std::string empty = folder / "doc/empty.glb";
    EXPECT_TRUE(WriteGltfBinary(triangle, *triangleDocument(), false));
    EXPECT_TRUE(WriteGltfBinary(empty, *DocumentWithBuffer(-1, ""), false));
    std::vector<std::string> files = {triangle, empty};
    for (int length = 1; length <= 8; ++length) {
        auto document = triangleDocument();
        document->asset->generator = std::string(length, 'g');
        const std::string name = "doc/tile" + std::to_string(length);
        EXPECT_TRUE(WriteGltfBinary(folder / (name + ".b3dm"), *document, true));
        const std::string bytes = folder.Read(name + ".b3dm");
        folder.Write(name + ".glb", bytes.substr(28 + WordAt(bytes, 12) + WordAt(bytes, 20)));
        files.push_back(folder / (name + ".glb"));
    }
    return files;
}

}  // namespace

TEST(glTFValidator, FindsNoErrorOrWarningInOurGlbFiles) {
    glTFTestFolder folder;
    const std::string log = folder / "validator.log";
    std::string reason;
    ASSERT_TRUE(ensureGltfValidator(log, reason)) << reason;
    for (const std::string& file : writeGlbFiles(folder)) {
        SCOPED_TRACE(file);
        EXPECT_EQ(runGltfValidator(file, log), 0) << fileText(log);
    }
}

TEST(glTFTinyGltf, LoadsOurGlbFiles) {
    glTFTestFolder folder;
    for (const std::string& file : writeGlbFiles(folder)) {
        SCOPED_TRACE(file);
        tinygltf::TinyGLTF loader;
        tinygltf::Model model;
        std::string error;
        std::string warning;
        EXPECT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, file)) << error;
        EXPECT_EQ(error, "");
    }
}
