// World intersections over scenes of 1,000 to 100,000 static meshes of 100
// triangles each: World::getIntersection by segment (rays per second) next to
// Embree (one instance per mesh over its own triangles, the same rays), and
// by box next to a Boost.Geometry R-tree of the meshes' world boxes (the same
// boxes). Every case runs its queries once before timing. The fitted
// complexity lines show how each cost grows with the mesh count.

#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/engine/Objects.h"
#include "platform/engine/World.h"

namespace {

using Unigine::Math::dvec3;
using Unigine::Math::vec3;

constexpr int kGridX = 10;  // quads of a mesh: 10 x 5 = 100 triangles
constexpr int kGridY = 5;
constexpr double kSpacing = 10.0;  // between mesh origins
constexpr int kQueries = 4096;

// A wavy 4 x 2 patch, 100 triangles, positions and indices only.
Unigine::Ptr<Unigine::Mesh> patchMesh() {
    const auto mesh = Unigine::Mesh::create();
    const int s = mesh->addSurface("patch");
    for (int j = 0; j <= kGridY; ++j)
        for (int i = 0; i <= kGridX; ++i)
            mesh->addVertex(vec3(i * 0.4f, j * 0.4f, 0.3f * std::sin(float(i + j))), s);
    for (int j = 0; j < kGridY; ++j)
        for (int i = 0; i < kGridX; ++i) {
            const int a = j * (kGridX + 1) + i, b = a + 1, c = a + kGridX + 1, d = c + 1;
            for (int index : {a, b, d, a, d, c}) mesh->addCIndex(index, s);
        }
    mesh->createBounds();
    return mesh;
}

// Placement of mesh k: on a square grid, turned about z and raised a little.
struct Placement {
    dvec3 origin;
    float turn;
};

std::vector<Placement> placements(int count) {
    std::vector<Placement> out;
    const int side = int(std::ceil(std::sqrt(double(count))));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> turn(0.0f, 360.0f), lift(-2.0f, 2.0f);
    for (int k = 0; k < count; ++k)
        out.push_back({dvec3((k % side) * kSpacing, (k / side) * kSpacing, lift(random)), turn(random)});
    return out;
}

Unigine::Math::dmat4 transformOf(const Placement& p) {
    Unigine::Math::dmat4 m(Unigine::Math::rotateZ(p.turn));
    m.setTranslate(p.origin);
    return m;
}

double sceneSide(int count) {
    return std::ceil(std::sqrt(double(count))) * kSpacing;
}

// Steep segments from z = 50 down to z = -50 over the scene.
std::vector<std::pair<dvec3, dvec3>> rays(int count) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(0.0, sceneSide(count)), lean(-3.0, 3.0);
    std::vector<std::pair<dvec3, dvec3>> out;
    for (int i = 0; i < kQueries; ++i) {
        const dvec3 top(at(random), at(random), 50.0);
        out.push_back({top, top + dvec3(lean(random), lean(random), -100.0)});
    }
    return out;
}

// Boxes of 25 x 25 x 20 units over the scene (a few meshes each).
std::vector<Unigine::Math::WorldBoundBox> boxes(int count) {
    std::mt19937 random(13);
    std::uniform_real_distribution<double> at(0.0, sceneSide(count));
    std::vector<Unigine::Math::WorldBoundBox> out;
    for (int i = 0; i < kQueries; ++i) {
        const dvec3 low(at(random), at(random), -10.0);
        out.emplace_back(low, low + dvec3(25.0, 25.0, 20.0));
    }
    return out;
}

// The engine scene of the last size asked for; one lives at a time since the
// world queries every live node. The last one is left to the end of the
// process, which outlives the engine's node registry.
class EngineScene {
public:
    static EngineScene& of(int count) {
        static EngineScene* scene = nullptr;
        if (!scene || scene->count_ != count) {
            delete scene;
            scene = new EngineScene(count);
        }
        return *scene;
    }
    ~EngineScene() {
        for (auto& object : objects_) object.destroy();
    }

private:
    explicit EngineScene(int count) : count_(count) {
        const auto mesh = patchMesh();
        for (const Placement& p : placements(count)) {
            const auto object = Unigine::ObjectMeshStatic::create(mesh);
            object->setWorldTransform(transformOf(p));
            objects_.push_back(object);
        }
    }
    int count_;
    std::vector<Unigine::Ptr<Unigine::ObjectMeshStatic>> objects_;
};

void worldRays(benchmark::State& state) {
    const int count = int(state.range(0));
    EngineScene::of(count);
    const auto queries = rays(count);
    const auto hit = Unigine::WorldIntersection::create();
    // The first query builds the world's index and each mesh's triangle trees.
    for (const auto& [p0, p1] : queries) Unigine::World::get()->getIntersection(p0, p1, 1, hit);
    size_t next = 0, hits = 0;
    for (auto _ : state) {
        const auto& [p0, p1] = queries[next++ % queries.size()];
        hits += Unigine::World::get()->getIntersection(p0, p1, 1, hit) ? 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(count);
    state.counters["hit_share"] = double(hits) / double(state.iterations());
}

void worldBoxes(benchmark::State& state) {
    const int count = int(state.range(0));
    EngineScene::of(count);
    const auto queries = boxes(count);
    Unigine::Vector<Unigine::Ptr<Unigine::Node>> found;
    // The first query builds the world's index.
    for (const auto& box : queries) Unigine::World::get()->getIntersection(box, found);
    size_t next = 0, total = 0;
    for (auto _ : state) {
        Unigine::World::get()->getIntersection(queries[next++ % queries.size()], found);
        total += found.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(count);
    state.counters["found"] = double(total) / double(state.iterations());
}

// Embree: one instance per placement, each over a scene of its own copy of
// the patch, as every engine object holds its own mesh and triangle trees.
class EmbreeScene {
public:
    explicit EmbreeScene(int count) : device_(rtcNewDevice(nullptr)), scene_(rtcNewScene(device_)) {
        const auto mesh = patchMesh();
        for (const Placement& p : placements(count)) {
            RTCScene patch = patchScene(*mesh);
            RTCGeometry instance = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_INSTANCE);
            rtcSetGeometryInstancedScene(instance, patch);
            const Unigine::Math::dmat4 m = transformOf(p);
            float columns[12];
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 3; ++r) columns[c * 3 + r] = float(m.get(r, c));
            rtcSetGeometryTransform(instance, 0, RTC_FORMAT_FLOAT3X4_COLUMN_MAJOR, columns);
            rtcCommitGeometry(instance);
            rtcAttachGeometry(scene_, instance);
            rtcReleaseGeometry(instance);
            rtcReleaseScene(patch);
        }
        rtcCommitScene(scene_);
    }
    ~EmbreeScene() {
        rtcReleaseScene(scene_);
        rtcReleaseDevice(device_);
    }
    bool hits(const dvec3& p0, const dvec3& p1) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit ray{};
        ray.ray.org_x = float(p0.x), ray.ray.org_y = float(p0.y), ray.ray.org_z = float(p0.z);
        ray.ray.dir_x = float(p1.x - p0.x), ray.ray.dir_y = float(p1.y - p0.y), ray.ray.dir_z = float(p1.z - p0.z);
        ray.ray.tnear = 0.0f;
        ray.ray.tfar = 1.0f;
        ray.ray.mask = ~0u;
        ray.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        ray.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene_, &context, &ray);
        return ray.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    }

private:
    // A committed scene of the patch's triangles.
    RTCScene patchScene(Unigine::Mesh& mesh) const {
        RTCScene patch = rtcNewScene(device_);
        RTCGeometry triangles = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
        const int vertices = mesh.getNumVertex(0), indices = mesh.getNumCIndices(0);
        auto* xyz = static_cast<float*>(rtcSetNewGeometryBuffer(
            triangles, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), size_t(vertices)));
        for (int v = 0; v < vertices; ++v) {
            const vec3 p = mesh.getVertex(v, 0);
            xyz[3 * v] = p.x, xyz[3 * v + 1] = p.y, xyz[3 * v + 2] = p.z;
        }
        auto* index = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
            triangles, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), size_t(indices / 3)));
        for (int i = 0; i < indices; ++i) index[i] = unsigned(mesh.getCIndex(i, 0));
        rtcCommitGeometry(triangles);
        rtcAttachGeometry(patch, triangles);
        rtcReleaseGeometry(triangles);
        rtcCommitScene(patch);
        return patch;
    }

    RTCDevice device_;
    RTCScene scene_;
};

void embreeRays(benchmark::State& state) {
    const int count = int(state.range(0));
    static std::unique_ptr<EmbreeScene> kept;
    static int keptCount = 0;
    if (!kept || keptCount != count) {
        kept.reset();
        kept = std::make_unique<EmbreeScene>(count);
        keptCount = count;
    }
    const EmbreeScene& scene = *kept;
    const auto queries = rays(count);
    for (const auto& [p0, p1] : queries) benchmark::DoNotOptimize(scene.hits(p0, p1));
    size_t next = 0, hits = 0;
    for (auto _ : state) {
        const auto& [p0, p1] = queries[next++ % queries.size()];
        hits += scene.hits(p0, p1) ? 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(count);
    state.counters["hit_share"] = double(hits) / double(state.iterations());
}

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BoostPoint = bg::model::point<double, 3, bg::cs::cartesian>;
using BoostBox = bg::model::box<BoostPoint>;
using BoostEntry = std::pair<BoostBox, int>;

BoostBox toBoost(const Unigine::Math::WorldBoundBox& box) {
    return {BoostPoint(box.minimum.x, box.minimum.y, box.minimum.z),
            BoostPoint(box.maximum.x, box.maximum.y, box.maximum.z)};
}

void boostBoxes(benchmark::State& state) {
    const int count = int(state.range(0));
    const auto mesh = patchMesh();
    const Unigine::Math::BoundBox local = mesh->getBoundBox();
    std::vector<BoostEntry> entries;
    int id = 0;
    for (const Placement& p : placements(count)) {
        Unigine::Math::WorldBoundBox world;
        for (int corner = 0; corner < 8; ++corner)
            world.expand(transformOf(p) * dvec3(corner & 1 ? local.maximum.x : local.minimum.x,
                                                corner & 2 ? local.maximum.y : local.minimum.y,
                                                corner & 4 ? local.maximum.z : local.minimum.z));
        entries.emplace_back(toBoost(world), id++);
    }
    const bgi::rtree<BoostEntry, bgi::quadratic<16>> tree(entries.begin(), entries.end());
    const auto queries = boxes(count);
    std::vector<BoostEntry> found;
    for (const auto& box : queries) tree.query(bgi::intersects(toBoost(box)), std::back_inserter(found));
    size_t next = 0, total = 0;
    for (auto _ : state) {
        found.clear();
        tree.query(bgi::intersects(toBoost(queries[next++ % queries.size()])), std::back_inserter(found));
        total += found.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(count);
    state.counters["found"] = double(total) / double(state.iterations());
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(worldRays)->Apply(sizes);
BENCHMARK(embreeRays)->Apply(sizes);
BENCHMARK(worldBoxes)->Apply(sizes);
BENCHMARK(boostBoxes)->Apply(sizes);
