// The two picking passes on llvmpipe, each after one untimed run that makes
// what first use makes (programs, buffers, textures).
// - The screen pick of the patch tables: the id render of a 1280 x 720 view of
//   a sheet of 2k, 20k or 200k patch triangles and the 3 x 3 read-back. Its peer
//   draws the same triangles with plain OpenGL in a context of its own and reads
//   the view back (PlainGlIdDraw.h).
// - The compute selection of 10k, 100k or 1M patch-id vertices (buffer fill,
//   dispatch, read-back and the scan of the 1024 x 1024 selection image). Its
//   peer is a plain CPU loop that reads the same tables, transforms the same
//   vertices by the same matrices and lists the same ids.
// Run with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "PlainGlIdDraw.h"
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
constexpr float kSheetSide = 100.0f;

// A cells x cells sheet of quads over [-50, 50] in x and z in the plane y = 0,
// quad n carrying patch id n + 1.
bench::IdTriangles SheetTriangles(int cells) {
    bench::IdTriangles sheet;
    const float side = kSheetSide / float(cells);
    for (int row = 0; row < cells; ++row)
        for (int column = 0; column < cells; ++column) {
            const float x = column * side - kSheetSide / 2, z = row * side - kSheetSide / 2;
            const float id = float(row * cells + column + 1);
            const auto first = std::uint32_t(sheet.vertices.size() / 4);
            const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& corner : corners)
                sheet.vertices.insert(sheet.vertices.end(), {x + corner[0] * side, 0, z + corner[1] * side, id});
            for (std::uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u}) sheet.indices.push_back(first + index);
        }
    return sheet;
}

Ptr<Mesh> SheetMesh(const bench::IdTriangles& sheet) {
    const Ptr<Mesh> mesh = Mesh::create();
    const int s = mesh->addSurface("sheet");
    for (std::size_t v = 0; v < sheet.vertices.size(); v += 4) {
        mesh->addVertex(Math::vec3(sheet.vertices[v], sheet.vertices[v + 1], sheet.vertices[v + 2]), s);
        mesh->addTexCoord0(Math::vec2(0, 0), s);
        mesh->addTexCoord1(Math::vec2(0, sheet.vertices[v + 3]), s);
    }
    for (const std::uint32_t index : sheet.indices) mesh->addCIndex(int(index), s);
    mesh->createBounds();
    return mesh;
}

// A grid x grid lattice of points over the same square, vertex n carrying patch id n + 1.
Ptr<Mesh> PointGrid(int grid) {
    const Ptr<Mesh> mesh = Mesh::create();
    const int s = mesh->addSurface("points");
    const float step = kSheetSide / float(grid);
    for (int row = 0; row < grid; ++row)
        for (int column = 0; column < grid; ++column) {
            mesh->addVertex(Math::vec3(column * step - kSheetSide / 2, 0, row * step - kSheetSide / 2), s);
            mesh->addTexCoord1(Math::vec2(0, float(row * grid + column + 1)), s);
        }
    return mesh;
}

// Looking along +y from (0, -100, 0) through a 50 x 50 box 200 deep.
const CZKIMMatrix4 kView = CZKIMMatrix4::LookAtMatrix(CZKIMPosition(0, -100, 0), CZKIMVector(0, 1, 0),
                                                      CZKIMVector(0, 0, 1));
const CZKIMMatrix4 kProjection = CZKIMMatrix4::OrthoMatrix(-25, 25, -25, 25, 0, 200);

struct Scene {
    Ptr<PlayerDummy> player;
    ZKSmartUnigine::CZKUNPatchTable* table = nullptr;

    Scene() {
        App::get()->setVideoMode(kWidth, kHeight, 0, 0);
        table = new ZKSmartUnigine::CZKUNPatchTable("custom_mesh_base");
        player = PlayerDummy::create();
        player->setFov(60.0f);
        player->setWorldPosition(Math::dvec3(0, -80, 0));
        player->setViewDirection(Math::vec3(0, 1, 0));
        Game::get()->setPlayer(player);
    }
};

Scene& TheScene() {
    static Scene* made = new Scene;
    return *made;
}

std::int32_t EnginePick(ZKSmartUnigine::CZKUNPatchTable* table) {
    std::vector<std::int32_t> ids;
    ZKSmartUnigine::PickPatchIdsAtScreen(kWidth / 2, kHeight / 2, {table}, ids);
    return ids.empty() ? 0 : ids[4];
}

void BM_PatchScreenPick(benchmark::State& state) {
    Scene& s = TheScene();
    const int cells = int(state.range(0));
    const Ptr<ObjectMeshStatic> sheet = ObjectMeshStatic::create(SheetMesh(SheetTriangles(cells)));
    sheet->setMaterial("custom_mesh_base", "*");
    const std::int32_t expected = EnginePick(s.table);
    if (expected == 0) return state.SkipWithError("the engine's pick found nothing");
    std::int64_t found = 0;
    for (auto _ : state) found += EnginePick(s.table);
    if (found != expected * std::int64_t(state.iterations())) state.SkipWithError("the picks disagree");
    state.counters["triangles"] = 2.0 * cells * cells;
    state.counters["id"] = expected;
}

void BM_PlainGlIdPick(benchmark::State& state) {
    Scene& s = TheScene();
    const int cells = int(state.range(0));
    const Ptr<Camera> camera = s.player->getCamera();
    const Math::mat4 clip = camera->getProjection() * Math::mat4(camera->getModelview());
    bench::PlainGlIdDraw peer(SheetTriangles(cells), kWidth, kHeight, clip.get());
    if (!peer.error().empty()) return state.SkipWithError(peer.error().c_str());
    const std::int32_t expected = peer.pick(kWidth / 2, kHeight / 2);
    if (expected == 0) return state.SkipWithError("the plain GL pick found nothing");
    std::int64_t found = 0;
    for (auto _ : state) found += peer.pick(kWidth / 2, kHeight / 2);
    if (found != expected * std::int64_t(state.iterations())) state.SkipWithError("the picks disagree");
    state.counters["triangles"] = 2.0 * cells * cells;
    state.counters["id"] = expected;
}

// 2k, 20k and 200k triangles.
BENCHMARK(BM_PatchScreenPick)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainGlIdPick)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComputeSelection(benchmark::State& state) {
    Scene& s = TheScene();
    const int grid = int(state.range(0));
    const Ptr<Mesh> mesh = PointGrid(grid);
    std::vector<std::int32_t> ids;
    s.table->SelectIdsByCompute(mesh, kView, kProjection, ids);
    const std::size_t expected = ids.size();
    for (auto _ : state) {
        ids.clear();
        s.table->SelectIdsByCompute(mesh, kView, kProjection, ids);
        if (ids.size() != expected) return state.SkipWithError("the selections disagree");
    }
    state.counters["selected"] = double(expected);
    state.SetItemsProcessed(state.iterations() * std::int64_t(grid) * grid);
}

// The peer: the same vertices, tables, matrices, clip test, flag image and scan
// on the CPU. Like the shader it skips hidden ids and places each vertex by the
// rows of its id (identity rows, as the table holds).
void BM_CpuSelectionLoop(benchmark::State& state) {
    const int grid = int(state.range(0));
    const Ptr<Mesh> mesh = PointGrid(grid);
    std::vector<Math::vec4> vertices;
    for (int v = 0; v < mesh->getNumVertex(0); ++v) {
        const Math::vec3 p = mesh->getVertex(v, 0);
        vertices.emplace_back(p.x, p.y, p.z, mesh->getTexCoord1(v, 0).y);
    }
    const Math::mat4 clip = ZKSmartUnigine::CvtMatrix4ToMat4(kProjection) *
                            Math::mat4(ZKSmartUnigine::CvtMatrix4ToDMat4(kView));
    constexpr std::size_t texels = std::size_t(ZKSmartUnigine::kPatchTableSize) * ZKSmartUnigine::kPatchTableSize;
    const std::vector<Math::vec4> hidden(texels, Math::vec4(0, 0, 0, 0));
    const std::vector<Math::vec4> rows[3] = {std::vector<Math::vec4>(texels, Math::vec4(1, 0, 0, 0)),
                                             std::vector<Math::vec4>(texels, Math::vec4(0, 1, 0, 0)),
                                             std::vector<Math::vec4>(texels, Math::vec4(0, 0, 1, 0))};
    std::vector<std::uint8_t> flags(texels);
    const auto select = [&](std::vector<std::int32_t>& ids) {
        std::fill(flags.begin(), flags.end(), std::uint8_t(0));
        for (const Math::vec4& v : vertices) {
            const std::size_t id = std::size_t(v.w);
            if (hidden[id].x > 0) continue;
            const Math::vec4 p(v.x, v.y, v.z, 1.0f);
            const Math::vec4 placed(Math::dot(rows[0][id], p), Math::dot(rows[1][id], p), Math::dot(rows[2][id], p),
                                    1.0f);
            const Math::vec4 c = clip * placed;
            if (c.w > 0 && std::abs(c.x) <= c.w && std::abs(c.y) <= c.w && std::abs(c.z) <= c.w) flags[id] = 255;
        }
        for (std::size_t n = 0; n < flags.size(); ++n)
            if (flags[n] == 255) ids.push_back(std::int32_t(n));
    };
    std::vector<std::int32_t> ids;
    select(ids);
    const std::size_t expected = ids.size();
    for (auto _ : state) {
        ids.clear();
        select(ids);
        if (ids.size() != expected) return state.SkipWithError("the selections disagree");
    }
    state.counters["selected"] = double(expected);
    state.SetItemsProcessed(state.iterations() * std::int64_t(grid) * grid);
}

// 10k, 100k and 1M vertices.
BENCHMARK(BM_ComputeSelection)->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpuSelectionLoop)->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
