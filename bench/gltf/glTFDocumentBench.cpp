// Reading and writing a glTF document of many small objects, beside tinygltf
// reading the same text.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include "core/tool/formats/gltf/glTFDocumentReader.h"
#include "core/tool/formats/gltf/glTFDocumentWriter.h"

using namespace ygltf;

namespace {

// `count` nodes, each placing its own mesh with a position and a normal
// accessor; every four meshes share a material. The one buffer is a data URI
// so that tinygltf can load it.
glTF generatedDocument(int count) {
    glTF root;
    root.asset = std::make_unique<glTFAsset>();
    root.asset->version = "2.0";
    auto buffer = std::make_unique<glTFBuffer>();
    // Twelve bytes are one vector of three floats. The sixteen base64 characters in the URI carry
    // just that many, and every accessor shares this single view, so the document's size lies in
    // its JSON and not in binary data.
    buffer->byteLength = 12;
    buffer->uri = "data:application/octet-stream;base64,AAAAAAAAAAAAAAAA";
    root.buffers.push_back(std::move(buffer));
    auto view = std::make_unique<glTFBufferView>();
    view->buffer = 0;
    view->byteLength = 12;
    root.bufferViews.push_back(std::move(view));
    auto scene = std::make_unique<glTFScene>();
    for (int i = 0; i < count; ++i) {
        // Two accessors per node, positions first; the accessor numbers in the primitive below
        // rely on this order.
        for (const char* attribute : {"POSITION", "NORMAL"}) {
            auto accessor = std::make_unique<glTFAccessor>();
            accessor->bufferView = 0;
            accessor->componentType = glTFAccessorComponentType::Float;
            accessor->count = 1;
            accessor->type = glTFAccessorType::Vec3;
            accessor->min = {0.0f, 0.0f, 0.0f};
            accessor->max = {0.1f * i, 0.2f, 0.3f};
            accessor->name = attribute;
            root.accessors.push_back(std::move(accessor));
        }
        // A material is added at 0, 4, 8 and so on, before the primitive that first needs it. Node
        // 5 uses material 5 / 4 = 1, added at node 4.
        if (i % 4 == 0) {
            auto material = std::make_unique<glTFMaterial>();
            material->pbrMetallicRoughness = std::make_unique<glTFMaterialPbrMetallicRoughness>();
            material->pbrMetallicRoughness->baseColorFactor = {0.5f, 0.25f, 1.0f, 1.0f};
            material->extras = nlohmann::json{{"uv_trans", {0, 0, 1, 1}}};
            root.materials.push_back(std::move(material));
        }
        auto primitive = std::make_unique<glTFMeshPrimitive>();
        // Node 3 owns accessors 6 and 7.
        primitive->attributes = {{"POSITION", 2 * i}, {"NORMAL", 2 * i + 1}};
        primitive->material = i / 4;
        auto mesh = std::make_unique<glTFMesh>();
        mesh->primitives.push_back(std::move(primitive));
        root.meshes.push_back(std::move(mesh));
        auto node = std::make_unique<glTFNode>();
        node->mesh = i;
        node->translation = {1.0f * i, 0.0f, 2.0f};
        root.nodes.push_back(std::move(node));
        scene->nodes.push_back(i);
    }
    root.scenes.push_back(std::move(scene));
    root.scene = 0;
    return root;
}

// Builds the text of a 2,000-node document once and keeps it, so both readers parse the same
// characters. It describes 4,000 accessors, 2,000 meshes and 500 materials.
const std::string& documentText() {
    static const std::string text = [] {
        nlohmann::json value;
        WriteDocument(generatedDocument(2000), value);
        return value.dump();
    }();
    return text;
}

void ReadDocumentFromText(benchmark::State& state) {
    for (auto _ : state) {
        glTF root;
        glTFReadPath path;
        // Measures both steps from text to objects: parsing the JSON and then filling the glTF
        // structure. tinygltf also starts from text, so leaving out the parse would make the
        // comparison uneven.
        bool read = ReadDocument(root, nlohmann::json::parse(documentText()), path);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * documentText().size()));
}
BENCHMARK(ReadDocumentFromText);

void WriteDocumentToText(benchmark::State& state) {
    // Built outside the loop, so the time covers only the conversion to JSON and its dump to a
    // string.
    const glTF root = generatedDocument(2000);
    for (auto _ : state) {
        nlohmann::json value;
        WriteDocument(root, value);
        // Using the dumped string keeps the compiler from discarding the work.
        benchmark::DoNotOptimize(value.dump());
    }
}
BENCHMARK(WriteDocumentToText);

// The counterpart of ReadDocumentFromText: same text, with a fresh model in each iteration so
// nothing carries over, while the loader itself is reused.
void TinyGltfReadFromText(benchmark::State& state) {
    tinygltf::TinyGLTF loader;
    for (auto _ : state) {
        tinygltf::Model model;
        std::string error, warning;
        bool read = loader.LoadASCIIFromString(&model, &error, &warning, documentText().data(),
                                               static_cast<unsigned int>(documentText().size()), "");
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * documentText().size()));
}
BENCHMARK(TinyGltfReadFromText);

}  // namespace
