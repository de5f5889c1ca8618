// The two picking passes on llvmpipe: one screen pick of the patch tables (id
// render of a 1280 x 720 view of 20,000 patch triangles plus the 3 x 3
// read-back) and one compute selection of 1,000,000 patch-id vertices (buffer
// fill, dispatch, read-back and the scan of the 1024 x 1024 selection image).
// The peer of the compute selection is a plain CPU loop that transforms the
// same vertices by the same matrices and lists the same ids. The engine's own
// id render alone is BM_EngineIdPick of engine_render_bench.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/engine/scene/patch/CZKUNPatchTable.h"
#include "core/engine/scene/patch/PatchIdPick.h"
#include "core/engine/scene/patch/PatchTexels.h"
#include "core/engine/wrap/value/ValueConversions.h"
#include "platform/engine/App.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Players.h"

namespace {

using namespace Unigine;
using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kGrid = 1000;  // 1,000 x 1,000 vertices for the compute selection
constexpr int kCells = 100;  // 100 x 100 quads = 20,000 triangles for the id render

// A grid of points in the plane y = 0 over [-50, 50] in x and z, vertex n
// carrying patch id n + 1.
Ptr<Mesh> PointGrid() {
    const Ptr<Mesh> mesh = Mesh::create();
    const int s = mesh->addSurface("points");
    for (int row = 0; row < kGrid; ++row)
        for (int column = 0; column < kGrid; ++column) {
            mesh->addVertex(Math::vec3(column * 0.1f - 50.0f, 0, row * 0.1f - 50.0f), s);
            mesh->addTexCoord1(Math::vec2(0, float(row * kGrid + column + 1)), s);
        }
    return mesh;
}

// Quads of one patch id each, facing -y.
Ptr<Mesh> PatchSheet() {
    const Ptr<Mesh> mesh = Mesh::create();
    const int s = mesh->addSurface("sheet");
    for (int row = 0; row < kCells; ++row)
        for (int column = 0; column < kCells; ++column) {
            const float x = column - kCells / 2.0f, z = row - kCells / 2.0f;
            const int first = mesh->getNumVertex(s);
            for (const Math::vec3& v : {Math::vec3(x, 0, z), Math::vec3(x + 1, 0, z), Math::vec3(x + 1, 0, z + 1),
                                        Math::vec3(x, 0, z + 1)}) {
                mesh->addVertex(v, s);
                mesh->addTexCoord0(Math::vec2(0, 0), s);
                mesh->addTexCoord1(Math::vec2(0, float(row * kCells + column + 1)), s);
            }
            for (int index : {0, 1, 2, 0, 2, 3}) mesh->addCIndex(first + index, s);
        }
    mesh->createBounds();
    return mesh;
}

// Looking along +y from (0, -100, 0) through a 50 x 50 box 200 deep.
const CZKIMMatrix4 kView = CZKIMMatrix4::LookAtMatrix(CZKIMPosition(0, -100, 0), CZKIMVector(0, 1, 0),
                                                      CZKIMVector(0, 0, 1));
const CZKIMMatrix4 kProjection = CZKIMMatrix4::OrthoMatrix(-25, 25, -25, 25, 0, 200);

struct Scene {
    Ptr<ObjectMeshStatic> sheet;
    Ptr<PlayerDummy> player;
    ZKSmartUnigine::CZKUNPatchTable* table = nullptr;

    Scene() {
        App::get()->setVideoMode(kWidth, kHeight, 0, 0);
        table = new ZKSmartUnigine::CZKUNPatchTable("custom_mesh_base");
        sheet = ObjectMeshStatic::create(PatchSheet());
        sheet->setMaterial("custom_mesh_base", "*");
        player = PlayerDummy::create();
        player->setFov(60.0f);
        player->setWorldPosition(Math::dvec3(0, -80, 0));
        player->setViewDirection(Math::vec3(0, 1, 0));
        Game::get()->setPlayer(player);
        App::get()->render();  // uploads the mesh and builds the programs
    }
};

Scene& scene() {
    static Scene* made = new Scene;
    return *made;
}

void BM_PatchScreenPick(benchmark::State& state) {
    Scene& s = scene();
    std::int64_t found = 0;
    for (auto _ : state) {
        std::vector<std::int32_t> ids;
        ZKSmartUnigine::PickPatchIdsAtScreen(kWidth / 2, kHeight / 2, {s.table}, ids);
        for (const std::int32_t id : ids) found += id;
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_PatchScreenPick)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComputeSelection(benchmark::State& state) {
    Scene& s = scene();
    const Ptr<Mesh> mesh = PointGrid();
    std::size_t selected = 0;
    for (auto _ : state) {
        std::vector<std::int32_t> ids;
        s.table->SelectIdsByCompute(mesh, kView, kProjection, ids);
        selected = ids.size();
    }
    state.counters["selected"] = double(selected);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kGrid) * kGrid);
}
BENCHMARK(BM_ComputeSelection)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same vertices, matrices, clip test, flag image and scan on the CPU.
void BM_CpuSelectionLoop(benchmark::State& state) {
    const Ptr<Mesh> mesh = PointGrid();
    std::vector<Math::vec4> vertices;
    for (int v = 0; v < mesh->getNumVertex(0); ++v) {
        const Math::vec3 p = mesh->getVertex(v, 0);
        vertices.emplace_back(p.x, p.y, p.z, mesh->getTexCoord1(v, 0).y);
    }
    const Math::mat4 clip = ZKSmartUnigine::CvtMatrix4ToMat4(kProjection) *
                            Math::mat4(ZKSmartUnigine::CvtMatrix4ToDMat4(kView));
    constexpr int size = ZKSmartUnigine::kPatchTableSize;
    std::vector<std::uint8_t> flags(std::size_t(size) * size);
    std::size_t selected = 0;
    for (auto _ : state) {
        std::fill(flags.begin(), flags.end(), std::uint8_t(0));
        for (const Math::vec4& v : vertices) {
            const Math::vec4 c = clip * Math::vec4(v.x, v.y, v.z, 1.0f);
            if (c.w > 0 && std::abs(c.x) <= c.w && std::abs(c.y) <= c.w && std::abs(c.z) <= c.w)
                flags[std::size_t(v.w)] = 255;
        }
        std::vector<std::int32_t> ids;
        for (std::size_t n = 0; n < flags.size(); ++n)
            if (flags[n] == 255) ids.push_back(std::int32_t(n));
        selected = ids.size();
    }
    state.counters["selected"] = double(selected);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kGrid) * kGrid);
}
BENCHMARK(BM_CpuSelectionLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
