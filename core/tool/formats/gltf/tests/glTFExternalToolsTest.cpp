// Checks the reader and writer against outside glTF tools: Assimp's command
// line tool and the Khronos glTF validator (scripts/setup installs both).
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/tool/formats/gltf/glTFDocumentReader.h"
#include "core/tool/formats/gltf/glTFDocumentWriter.h"
#include "core/tool/formats/gltf/tests/glTFExternalTool.h"
#include "testing/TempDir.h"

using namespace ygltf;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as given, so a .bin file is as long as the byteLength that describes
// it. The unnamed stream closes at the end of the statement, which puts the text on disk before an
// outside program opens the file.
void writeFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

class glTFExternalTools : public ::testing::Test {
protected:
    // A refused document is recorded as a test failure with the place where the reader stopped,
    // and the result lets the caller skip work that needs the document. Text that is not JSON
    // throws from json::parse instead of returning false.
    bool readDocument(const fs::path& file, glTF& root) {
        glTFReadPath path;
        const bool read = ReadDocument(root, json::parse(fileText(file)), path);
        EXPECT_TRUE(read) << "error parsing gltf at " << path.Text();
        return read;
    }

    static void writeDocument(const glTF& root, const fs::path& file) {
        json value;
        WriteDocument(root, value);
        writeFile(file, value.dump());
    }

    // Assimp reads the file without error; its report is returned.
    std::string assimpInfo(const fs::path& file) {
        // The log serves twice: as the failure message when the exit code is not 0, and as the
        // report whose counts the tests search.
        const fs::path log = m_folder / "assimp-info.log";
        EXPECT_EQ(runProgram({"assimp", "info", file.string()}, log), 0) << fileText(log);
        return fileText(log);
    }

    // Two triangles with a coloured material, in a format Assimp imports.
    fs::path writeObjScene() {
        // The faces name position/texture/normal triples. 1/1/1 and 3/3/1 occur in both triangles,
        // so the six corners hold four different triples: 1/1/1, 2/2/1, 3/3/1 and 4/2/1. The tests
        // rely on this for their 4 vertices, 6 indices and 2 faces.
        writeFile(m_folder / "scene.mtl", "newmtl red\nKd 1 0 0\n");
        writeFile(m_folder / "scene.obj",
                  "mtllib scene.mtl\n"
                  "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
                  "vn 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\n"
                  "usemtl red\nf 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/2/1\n");
        return m_folder / "scene.obj";
    }

    // One triangle written by our writer, with its vertex and index bytes in
    // a buffer file beside it.
    fs::path writeTriangleDocument() {
        const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const std::uint16_t indices[] = {0, 1, 2};
        // Nine floats take 36 bytes and three 16-bit indices take 6, so the buffer has 42 bytes.
        // With the floats first, the indices start at 36, a multiple of their 2-byte size as glTF
        // requires.
        std::string bytes(sizeof positions + sizeof indices, '\0');
        std::memcpy(bytes.data(), positions, sizeof positions);
        std::memcpy(bytes.data() + sizeof positions, indices, sizeof indices);
        writeFile(m_folder / "triangle.bin", bytes);

        glTF root;
        root.asset = std::make_unique<glTFAsset>();
        root.asset->version = "2.0";
        auto buffer = std::make_unique<glTFBuffer>();
        buffer->byteLength = static_cast<int>(bytes.size());
        buffer->uri = "triangle.bin";
        root.buffers.push_back(std::move(buffer));
        // The offset also tells which view is being made: 0 gives view 0 with the 36 vertex bytes,
        // 36 gives view 1 with the 6 index bytes. The accessors below refer to the views by these
        // positions.
        for (int offset : {0, static_cast<int>(sizeof positions)}) {
            auto view = std::make_unique<glTFBufferView>();
            view->buffer = 0;
            view->byteOffset = offset;
            view->byteLength = offset == 0 ? sizeof positions : sizeof indices;
            view->target =
                offset == 0 ? glTFBufferViewTarget::ArrayBuffer : glTFBufferViewTarget::ElementArrayBuffer;
            root.bufferViews.push_back(std::move(view));
        }
        auto position = std::make_unique<glTFAccessor>();
        position->bufferView = 0;
        position->componentType = glTFAccessorComponentType::Float;
        position->count = 3;
        position->type = glTFAccessorType::Vec3;
        // glTF requires the bounds of a POSITION accessor. They are the smallest and largest x, y
        // and z of the three points above and must be changed together with them.
        position->min = {0, 0, 0};
        position->max = {1, 1, 0};
        root.accessors.push_back(std::move(position));
        auto index = std::make_unique<glTFAccessor>();
        index->bufferView = 1;
        index->componentType = glTFAccessorComponentType::UnsignedShort;
        index->count = 3;
        index->type = glTFAccessorType::Scalar;
        root.accessors.push_back(std::move(index));

        auto material = std::make_unique<glTFMaterial>();
        material->pbrMetallicRoughness = std::make_unique<glTFMaterialPbrMetallicRoughness>();
        material->pbrMetallicRoughness->baseColorFactor = {0.2f, 0.4f, 0.6f, 1.0f};
        material->pbrMetallicRoughness->metallicFactor = 0.0f;
        root.materials.push_back(std::move(material));
        auto primitive = std::make_unique<glTFMeshPrimitive>();
        // These numbers are positions in the root's arrays, so they depend on the order of the
        // push_back calls: accessor 0 holds the positions, accessor 1 the indices, and material 0
        // is the one just added.
        primitive->attributes["POSITION"] = 0;
        primitive->indices = 1;
        primitive->material = 0;
        auto mesh = std::make_unique<glTFMesh>();
        mesh->name = "triangle";
        mesh->primitives.push_back(std::move(primitive));
        root.meshes.push_back(std::move(mesh));
        auto node = std::make_unique<glTFNode>();
        node->mesh = 0;
        node->translation = {1, 2, 3};
        root.nodes.push_back(std::move(node));
        auto scene = std::make_unique<glTFScene>();
        scene->nodes = {0};
        root.scenes.push_back(std::move(scene));
        root.scene = 0;

        // The buffer's uri is a bare file name, so the document has to lie in the same folder as
        // triangle.bin.
        writeDocument(root, m_folder / "triangle.gltf");
        return m_folder / "triangle.gltf";
    }

    // Assimp's glTF 2.0 export of the OBJ scene, read by our reader; its
    // buffer file stays beside it.
    bool readAssimpExport(glTF& root) {
        const fs::path exported = m_folder / "exported.gltf";
        const fs::path log = m_folder / "assimp-export.log";
        const int exitCode =
            runProgram({"assimp", "export", writeObjScene().string(), exported.string(), "-fgltf2"}, log);
        EXPECT_EQ(exitCode, 0) << fileText(log);
        // A failed export ends here, before the parse, which would throw on text that is not JSON.
        // Either way of returning false has already recorded a test failure.
        return exitCode == 0 && readDocument(exported, root);
    }

    // Must stay declared before m_folder, which is initialised from it; members are initialised in
    // the order of their declaration.
    TempDir m_dir{"gltf-tools"};
    const fs::path& m_folder = m_dir.path();
};

}  // namespace

TEST_F(glTFExternalTools, ReadsAssimpExportAndAssimpReadsOurOutput) {
    ASSERT_TRUE(isOnPath("assimp")) << "assimp (assimp-utils) is not installed";
    glTF root;
    ASSERT_TRUE(readAssimpExport(root));
    ASSERT_EQ(root.meshes.size(), 1u);
    const glTFMeshPrimitive& primitive = *root.meshes[0]->primitives.at(0);
    EXPECT_EQ(primitive.attributes.count("POSITION"), 1u);
    // Two triangles of three corners each; the shared corners are repeated in the indices, not in
    // the vertices.
    EXPECT_EQ(root.get<glTFAccessor>(primitive.indices)->count, 6);
    // Asserted because the value is used as an index below, and a primitive without a material
    // would not give a valid one.
    ASSERT_GE(primitive.material, 0);
    EXPECT_EQ(root.materials.at(primitive.material)->name, "red");
    EXPECT_TRUE(root.materials.at(primitive.material)->KHR_materials_pbrSpecularGlossiness);
    EXPECT_FALSE(root.buffers.at(0)->uri.empty());

    // Written beside the export, because the buffer uri read from it is kept and is relative to
    // the document's folder.
    const fs::path rewritten = m_folder / "rewritten.gltf";
    writeDocument(root, rewritten);
    const std::string report = assimpInfo(rewritten);
    // The word boundary keeps a count such as 40 from passing as 4.
    EXPECT_TRUE(std::regex_search(report, std::regex(R"(Vertices:\s+4\b)"))) << report;
    EXPECT_TRUE(std::regex_search(report, std::regex(R"(Faces:\s+2\b)"))) << report;
}

// Tests the writer without the reader: the document is built in memory, so an error that reader
// and writer share cannot hide here.
TEST_F(glTFExternalTools, AssimpReadsADocumentBuiltFromScratch) {
    ASSERT_TRUE(isOnPath("assimp")) << "assimp (assimp-utils) is not installed";
    const std::string report = assimpInfo(writeTriangleDocument());
    EXPECT_TRUE(std::regex_search(report, std::regex(R"(Vertices:\s+3\b)"))) << report;
    EXPECT_TRUE(std::regex_search(report, std::regex(R"(Faces:\s+1\b)"))) << report;
}

// The validator is installed from npm into the build tree on first use.
TEST_F(glTFExternalTools, KhronosValidatorFindsNoErrorInOurOutput) {
    const fs::path log = m_folder / "validator.log";
    std::string reason;
    ASSERT_TRUE(ensureGltfValidator(log, reason)) << reason;
    std::vector<fs::path> documents = {writeTriangleDocument()};
    glTF exported;
    // If the export cannot be read, the helper has already failed the test; the triangle document
    // is still validated, so its result is not lost.
    if (readAssimpExport(exported)) {
        documents.push_back(m_folder / "rewritten.gltf");
        writeDocument(exported, documents.back());
    }
    for (const fs::path& document : documents) {
        SCOPED_TRACE(document.filename().string());
        // An expectation rather than an assertion, so an error in the first document does not keep
        // the second from being checked. The trace names the document at fault.
        EXPECT_EQ(runGltfValidator(document, log), 0)
            << fileText(log);
    }
}
