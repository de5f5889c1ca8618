// Reading and writing a 50 MB GLB of many meshes in one buffer, beside
// tinygltf loading and saving the same file. The file is generated in a
// temporary folder that is removed at the end.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// Before tinygltf, which includes the JSON library with hidden visibility.
#include "core/tool/formats/gltf/glTFFile.h"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

using namespace ygltf;
namespace fs = std::filesystem;

namespace {

// Each mesh takes 2 x 12,000 bytes of vectors and 6,000 bytes of indices, 30,000 in all, so 1,700
// meshes make 51,000,000 bytes. Offsets and lengths are held in int, which limits how far these
// counts can grow.
constexpr int kMeshCount = 1700;
constexpr int kVerticesPerMesh = 1000;
constexpr int kIndicesPerMesh = 1500;

// Owns a temporary folder for the GLB files: the constructor creates it and the destructor deletes
// it with everything inside. The random number in the name keeps runs at the same time from
// sharing a folder.
class BenchFolder {
public:
    BenchFolder() {
        std::random_device random;
        m_path = fs::temp_directory_path() / ("glb_bench_" + std::to_string(random()));
        fs::create_directories(m_path);
    }
    ~BenchFolder() { fs::remove_all(m_path); }
    std::string operator/(const char* name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// The folder is made on first use and, being a function static, removed at normal program exit,
// after the benchmarks have finished with its files.
BenchFolder& folder() {
    static BenchFolder instance;
    return instance;
}

// Describes a range of buffer 0. Callers pass the current data size as the offset, so the view
// must be added before its bytes are appended.
void addView(glTF& document, int offset, int length) {
    auto view = std::make_unique<glTFBufferView>();
    view->buffer = 0;
    view->byteOffset = offset;
    view->byteLength = length;
    document.bufferViews.push_back(std::move(view));
}

void addAccessor(glTF& document, glTFAccessorComponentType componentType, glTFAccessorType type, int count) {
    auto accessor = std::make_unique<glTFAccessor>();
    // Refers to the view added last, so each accessor must directly follow its addView call.
    accessor->bufferView = static_cast<int>(document.bufferViews.size()) - 1;
    accessor->componentType = componentType;
    accessor->type = type;
    accessor->count = count;
    // glTF requires bounds on position accessors. The values are drawn from 0 to 1, so these fixed
    // bounds hold without scanning the data.
    if (type == glTFAccessorType::Vec3) {
        accessor->min = {0, 0, 0};
        accessor->max = {1, 1, 1};
    }
    document.accessors.push_back(std::move(accessor));
}

// Every mesh has positions, normals and 32-bit indices in the one buffer.
std::unique_ptr<glTF> generatedDocument() {
    auto document = std::make_unique<glTF>();
    document->asset = std::make_unique<glTFAsset>();
    document->asset->version = "2.0";
    auto buffer = std::make_unique<glTFBuffer>();
    std::vector<std::uint8_t>& data = buffer->data;
    auto scene = std::make_unique<glTFScene>();
    // The fixed seed repeats the same sequence on each run, which keeps the file comparable
    // between runs.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int mesh = 0; mesh < kMeshCount; ++mesh) {
        const int vertexBytes = kVerticesPerMesh * 12;
        // First pass positions, second pass normals; both are three floats, 12 bytes, per vertex.
        // All block lengths are multiples of 4, so every offset stays aligned for floats and
        // 32-bit indices.
        for (int attribute = 0; attribute < 2; ++attribute) {
            addView(*document, static_cast<int>(data.size()), vertexBytes);
            addAccessor(*document, glTFAccessorComponentType::Float, glTFAccessorType::Vec3, kVerticesPerMesh);
            for (int i = 0; i < kVerticesPerMesh * 3; ++i) {
                const float value = unit(random);
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
                data.insert(data.end(), bytes, bytes + 4);
            }
        }
        addView(*document, static_cast<int>(data.size()), kIndicesPerMesh * 4);
        addAccessor(*document, glTFAccessorComponentType::UnsignedInt, glTFAccessorType::Scalar, kIndicesPerMesh);
        for (std::uint32_t i = 0; i < kIndicesPerMesh; ++i) {
            // There are more indices than vertices, so they wrap: 0 to 999, then 0 to 499. Each
            // stays inside its own mesh's vertices.
            const std::uint32_t index = i % kVerticesPerMesh;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&index);
            data.insert(data.end(), bytes, bytes + 4);
        }
        auto primitive = std::make_unique<glTFMeshPrimitive>();
        // Each mesh adds three accessors in the order positions, normals, indices, so mesh 2 uses
        // 6, 7 and 8. Changing the order or number of addAccessor calls above breaks these
        // references.
        primitive->attributes = {{"POSITION", 3 * mesh}, {"NORMAL", 3 * mesh + 1}};
        primitive->indices = 3 * mesh + 2;
        auto glTFmesh = std::make_unique<glTFMesh>();
        glTFmesh->primitives.push_back(std::move(primitive));
        document->meshes.push_back(std::move(glTFmesh));
        auto node = std::make_unique<glTFNode>();
        node->mesh = mesh;
        node->translation = {1.0f * mesh, 0.0f, 0.0f};
        document->nodes.push_back(std::move(node));
        scene->nodes.push_back(mesh);
    }
    // Set only now, when all meshes have appended their bytes.
    buffer->byteLength = static_cast<int>(data.size());
    document->buffers.push_back(std::move(buffer));
    document->scenes.push_back(std::move(scene));
    document->scene = 0;
    return document;
}

// Generates and writes the source file on the first call; later calls only return its name. A
// failed write is reported on stderr and the name is still returned, so the failure shows up again
// in the code that reads the file.
const std::string& sourceFile() {
    static const std::string name = [] {
        const std::string file = folder() / "source.glb";
        if (!WriteGltfBinary(file, *generatedDocument(), false)) std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return file;
    }();
    return name;
}

// Size on disk, including the GLB header and JSON. All four benchmarks use it, so their bytes per
// second are comparable.
std::int64_t sourceBytes() {
    return static_cast<std::int64_t>(fs::file_size(sourceFile()));
}

// Each iteration reads the whole file into a new document; freeing that document is part of the
// measured time too.
void BM_ReadGlb(benchmark::State& state) {
    for (auto _ : state) {
        Result<std::unique_ptr<glTF>> document = ReadGltfBinaryFile(sourceFile());
        if (!document) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * sourceBytes());
}

void BM_ReadGlbTinygltf(benchmark::State& state) {
    tinygltf::TinyGLTF loader;
    for (auto _ : state) {
        tinygltf::Model model;
        std::string error, warning;
        if (!loader.LoadBinaryFromFile(&model, &error, &warning, sourceFile())) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(model);
    }
    state.SetBytesProcessed(state.iterations() * sourceBytes());
}

void BM_WriteGlb(benchmark::State& state) {
    // Read once before the loop, so only the writing is timed.
    Result<std::unique_ptr<glTF>> document = ReadGltfBinaryFile(sourceFile());
    if (!document) {
        state.SkipWithError("read failed");
        return;
    }
    const std::string target = folder() / "ours.glb";
    for (auto _ : state) {
        // Every iteration writes to the same target, so the folder holds just one output file per
        // writer.
        if (!WriteGltfBinary(target, *document.value(), false)) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * sourceBytes());
}

void BM_WriteGlbTinygltf(benchmark::State& state) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string error, warning;
    loader.LoadBinaryFromFile(&model, &error, &warning, sourceFile());
    const std::string target = folder() / "tinygltf.glb";
    for (auto _ : state) {
        // The flags ask for embedded images and buffers, no pretty printing, and binary output,
        // which makes the result a single GLB like ours.
        if (!loader.WriteGltfSceneToFile(&model, target, true, true, false, true)) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * sourceBytes());
}

// A fixed count of five gives both libraries the same number of passes over the large file.
BENCHMARK(BM_ReadGlb)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadGlbTinygltf)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteGlb)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteGlbTinygltf)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints, after the usual table, how many times as fast as tinygltf we are.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Skips aggregate rows such as mean or median and avoids dividing by zero. The key is
            // the bare function name, without the iterations suffix, so Finalize can look it up.
            // With repetitions, the last one is kept.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        printRatio("read", "BM_ReadGlbTinygltf", "BM_ReadGlb");
        printRatio("write", "BM_WriteGlbTinygltf", "BM_WriteGlb");
    }

private:
    // Divides the peer's seconds per iteration by ours: 0.3 s against 0.1 s prints 3.00x. If a
    // filter left out either benchmark, nothing is printed.
    void printRatio(const char* what, const std::string& peer, const std::string& ours) const {
        const auto p = m_seconds.find(peer);
        const auto o = m_seconds.find(ours);
        if (p == m_seconds.end() || o == m_seconds.end() || o->second <= 0) return;
        std::printf("%-6s ours %.2fx as fast as tinygltf\n", what, p->second / o->second);
    }

    std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The file is generated and written out before any timing starts.
    sourceFile();
    // Pushes the new file's cached pages out to disk, so that writing them back doesn't disturb
    // the first timings.
    sync();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
