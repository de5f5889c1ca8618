// Build and query of a mesh of about 1,000,000 triangles: the spatial index next to
// Boost.Geometry's R-tree (quadratic split, 8 and 4 branches per node, one entry
// per triangle; built by inserts and bulk-loaded by packing) for box queries and
// next to testing every triangle for rays.
// Ratios of the paired benchmarks are printed after the run.

#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/tool/util/spatial/SpatialGeometry.h"
#include "core/tool/util/spatial/SpatialMembers.h"
#include "core/tool/util/spatial/SpatialScene.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BoostPoint = bg::model::point<float, 3, bg::cs::cartesian>;
using BoostBox = bg::model::box<BoostPoint>;
using BoostEntry = std::pair<BoostBox, uint32_t>;
using BoostTree = bgi::rtree<BoostEntry, bgi::quadratic<8, 4>>;
using glm::Vec3;

// A terrain of 708 x 708 quads (1,002,528 triangles) over 7080 x 7080 units, in
// row order as a mesh comes from a file.
constexpr int kQuads = 708;
constexpr float kCell = 10;
constexpr int kQueries = 1000;

// Flat arrays: three floats per vertex and three indices per triangle. Neighbouring triangles
// share vertices, so the terrain has 709 * 709 = 502,681 of them.
struct Mesh {
    std::vector<float> xyz;
    std::vector<uint32_t> indices;
};

// The two waves reach at most 40 + 5 = 45, so heights stay within -45 to 45. The query boxes and
// ray origins below depend on that range.
float heightAt(int i, int j) {
    return 40 * std::sin(i * 0.05f) * std::cos(j * 0.03f) + 5 * std::sin(i * 0.7f + j);
}

// Generated on the first call and then shared, so each index and the brute-force test work on the
// same triangles.
const Mesh& terrain() {
    static const Mesh mesh = [] {
        Mesh m;
        for (int j = 0; j <= kQuads; ++j) {
            for (int i = 0; i <= kQuads; ++i) {
                m.xyz.insert(m.xyz.end(), {i * kCell, j * kCell, heightAt(i, j)});
            }
        }
        // A row has one vertex more than it has quads, hence the step of 709: vertex(2, 1) is 711.
        const auto vertex = [](int i, int j) { return uint32_t(j * (kQuads + 1) + i); };
        for (int j = 0; j < kQuads; ++j) {
            for (int i = 0; i < kQuads; ++i) {
                // The two triangles share the diagonal from (i + 1, j) to (i, j + 1), and both run
                // anticlockwise seen from above.
                m.indices.insert(m.indices.end(), {vertex(i, j), vertex(i + 1, j), vertex(i, j + 1)});
                m.indices.insert(m.indices.end(), {vertex(i + 1, j), vertex(i + 1, j + 1), vertex(i, j + 1)});
            }
        }
        return m;
    }();
    return mesh;
}

// Returns a new copy each time because the spatial index takes ownership of its primitive.
std::unique_ptr<glm::FloatPrimitive> terrainPrimitive() {
    const Mesh& mesh = terrain();
    auto primitive = std::make_unique<glm::FloatPrimitive>();
    // The size is given in floats, not vertices: 502,681 * 3 = 1,508,043.
    primitive->ResizeVertices(uint32_t(mesh.xyz.size()), false);
    std::copy(mesh.xyz.begin(), mesh.xyz.end(), primitive->VertexData());
    primitive->ResizeIndices(uint32_t(mesh.indices.size()), false);
    std::copy(mesh.indices.begin(), mesh.indices.end(), primitive->IndexData());
    // Comes after the copies, once the vertices are in place.
    primitive->UpdateBox();
    return primitive;
}

// Copying the terrain into the primitive is included whenever this function is timed.
std::unique_ptr<glm::FloatTriangleSpatial> buildSpatial() {
    auto spatial = std::make_unique<glm::FloatTriangleSpatial>(terrainPrimitive());
    spatial->BuildTree();
    return spatial;
}

BoostBox triangleBox(const Mesh& mesh, uint32_t t) {
    // Starts inside out, with the minimum above the maximum, so the first corner sets both ends
    // and no starting point leaks into the box.
    BoostBox box = bg::make_inverse<BoostBox>();
    for (int k = 0; k < 3; ++k) {
        const float* p = &mesh.xyz[size_t(mesh.indices[3 * t + k]) * 3];
        bg::expand(box, BoostPoint(p[0], p[1], p[2]));
    }
    return box;
}

std::unique_ptr<BoostTree> buildBoost() {
    const Mesh& mesh = terrain();
    auto tree = std::make_unique<BoostTree>();
    // Grows the tree one entry at a time, with node splits on the way; the entry's second part is
    // the triangle number.
    for (uint32_t t = 0; t < mesh.indices.size() / 3; ++t) tree->insert({triangleBox(mesh, t), t});
    return tree;
}

std::unique_ptr<BoostTree> buildBoostBulk() {
    const Mesh& mesh = terrain();
    std::vector<BoostEntry> entries;
    entries.reserve(mesh.indices.size() / 3);
    for (uint32_t t = 0; t < mesh.indices.size() / 3; ++t) entries.push_back({triangleBox(mesh, t), t});
    // The range constructor packs all entries at once, which is why they are collected first.
    // Collecting them counts towards the bulk build time.
    return std::make_unique<BoostTree>(entries.begin(), entries.end());
}

// One index shared by the box and ray benchmarks, which fetch it before their loops so that its
// build is not measured there.
const SpatialScene& scene() {
    static const std::unique_ptr<SpatialScene> shared = [] {
        auto s = std::make_unique<SpatialScene>();
        s->AddSpatial(buildSpatial());
        return s;
    }();
    return *shared;
}

// The first call builds both trees, whichever one is asked for. Callers fetch the tree before
// their timed loop to keep that cost out of it.
const BoostTree& boostTree(bool bulk) {
    static const std::unique_ptr<BoostTree> inserted = buildBoost();
    static const std::unique_ptr<BoostTree> packed = buildBoostBulk();
    return bulk ? *packed : *inserted;
}

// Boxes of 5 to 50 units (about 1 to 50 triangles each) anywhere over the terrain.
const std::vector<glm::Box3<double>>& queryBoxes() {
    static const std::vector<glm::Box3<double>> boxes = [] {
        // The fixed seed gives each index the same 1,000 boxes.
        std::mt19937 random(3);
        std::uniform_real_distribution<double> place(0, kQuads * kCell);
        std::uniform_real_distribution<double> size(5, 50);
        std::vector<glm::Box3<double>> b;
        for (int q = 0; q < kQueries; ++q) {
            // The box runs from z = -50 to 50 and so spans all terrain heights: only its place in
            // x and y decides what it meets. Braced values are evaluated left to right, which
            // keeps the order of random numbers fixed.
            const Vec3<double> lo{place(random), place(random), -50};
            b.push_back(glm::Box3<double>(lo, lo + Vec3<double>{size(random), size(random), 100}));
        }
        return b;
    }();
    return boxes;
}

struct Ray {
    Vec3<double> origin;
    Vec3<double> direction;
};

// Picks from above at angles up to about 45 degrees from straight down.
const std::vector<Ray>& queryRays(int count) {
    // Keeps one list per count. References into a std::map stay valid when other counts are added,
    // so a returned list can be held.
    static std::map<int, std::vector<Ray>> byCount;
    std::vector<Ray>& rays = byCount[count];
    if (rays.empty()) {
        std::mt19937 random(4);
        std::uniform_real_distribution<double> place(0, kQuads * kCell);
        std::uniform_real_distribution<double> tilt(-1, 1);
        for (int q = 0; q < count; ++q) {
            // The steepest tilt is (1, 1, -1.5), about 43 degrees from straight down.
            const Vec3<double> d{tilt(random), tilt(random), -1.5};
            // Starts at height 500, well above the highest point of 45. On the way down a ray can
            // drift over 300 units in x and in y, so one that starts near the edge may miss the
            // terrain.
            rays.push_back({{place(random), place(random), 500}, d / d.Length()});
        }
    }
    return rays;
}

void BM_BuildSpatialIndex(benchmark::State& state) {
    // Handing the result to DoNotOptimize keeps the build from being dropped as unused.
    for (auto _ : state) benchmark::DoNotOptimize(buildSpatial());
    state.counters["triangles"] = double(terrain().indices.size() / 3);
}

void BM_BuildBoostRtree(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(buildBoost());
}

void BM_BuildBoostRtreeBulk(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(buildBoostBulk());
}

void BM_BoxQueriesSpatialIndex(benchmark::State& state) {
    const SpatialScene& s = scene();
    size_t found = 0;
    for (auto _ : state) {
        // Reset in each round, so the counter gives the total for one pass over the boxes, however
        // many rounds are run.
        found = 0;
        for (const glm::Box3<double>& box : queryBoxes()) {
            SpatialQuery query;
            query.boxMode = true;
            query.box = box;
            SpatialQueryResult result;
            s.Query(query, result);
            for (const SpatialHit& hit : result.hits) found += hit.elements.size();
        }
    }
    state.counters["found"] = double(found);
}

// Counts the triangles whose bounding box meets the query box; the triangle itself is not tested.
void boxQueriesBoost(benchmark::State& state, bool bulk) {
    const BoostTree& tree = boostTree(bulk);
    size_t found = 0;
    std::vector<BoostEntry> hits;
    for (auto _ : state) {
        found = 0;
        for (const glm::Box3<double>& box : queryBoxes()) {
            // Emptied but not freed, so later queries reuse the memory.
            hits.clear();
            // The tree stores floats, so the double corners are narrowed to match.
            const BoostBox b(BoostPoint(float(box.min[0]), float(box.min[1]), float(box.min[2])),
                             BoostPoint(float(box.max[0]), float(box.max[1]), float(box.max[2])));
            tree.query(bgi::intersects(b), std::back_inserter(hits));
            found += hits.size();
        }
    }
    state.counters["found"] = double(found);
}

void BM_BoxQueriesBoostRtree(benchmark::State& state) {
    boxQueriesBoost(state, false);
}

void BM_BoxQueriesBoostRtreeBulk(benchmark::State& state) {
    boxQueriesBoost(state, true);
}

void BM_RayQueriesSpatialIndex(benchmark::State& state) {
    const SpatialScene& s = scene();
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        // The benchmark argument sets the number of rays; the index and the brute-force run must
        // get the same one for their ratio to mean anything.
        for (const Ray& ray : queryRays(int(state.range(0)))) {
            SpatialQuery query;
            query.origin = ray.origin;
            query.direction = ray.direction;
            query.tolerance = 0.1;
            SpatialQueryResult result;
            hits += s.Query(query, result);
        }
    }
    state.counters["hits"] = hits;
}

// Every triangle with the same exact tests as the index.
void BM_RayQueriesBruteForce(benchmark::State& state) {
    const Mesh& mesh = terrain();
    const auto vertex = [&](uint32_t index) {
        const float* p = &mesh.xyz[size_t(index) * 3];
        return Vec3<double>{p[0], p[1], p[2]};
    };
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Ray& ray : queryRays(int(state.range(0)))) {
            // A negative value means no hit yet, as a real distance cannot be below 0.
            double best = -1;
            for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
                const Vec3<double> a = vertex(mesh.indices[3 * t]);
                const Vec3<double> b = vertex(mesh.indices[3 * t + 1]);
                const Vec3<double> c = vertex(mesh.indices[3 * t + 2]);
                const Vec3<double> n = (b - a).Cross(c - a);
                Vec3<double> point;
                // The crossing test comes first, so the plane intersection is worked out only for
                // triangles the line passes through. The normal is scaled to unit length for it.
                if (!glm::LineCrossesTriangle(ray.origin, ray.direction, a, b, c) ||
                    !glm::IntersectRayPlane(a, n / n.Length(), ray.origin, ray.direction, point))
                    continue;
                const double d = (point - ray.origin).Length();
                // Every triangle has to be tried, since they come in row order and not by distance
                // along the ray.
                if (best < 0 || d < best) best = d;
            }
            // Adds 1 for a ray with at least one hit, so this counts rays and not triangles.
            hits += best >= 0;
        }
    }
    state.counters["hits"] = hits;
}

BENCHMARK(BM_BuildSpatialIndex)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildBoostRtree)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BuildBoostRtreeBulk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BoxQueriesSpatialIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxQueriesBoostRtree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxQueriesBoostRtreeBulk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RayQueriesSpatialIndex)->Arg(20)->Unit(benchmark::kMillisecond);
// One round already means 20 * 1,002,528, or about 20 million, triangle tests.
BENCHMARK(BM_RayQueriesBruteForce)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

// Prints, after the usual table, how many times faster the index is than its peer.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Takes measured runs only, not averages or other aggregates, and stores seconds per
            // iteration. The key is the bare function name without arguments, so "/20" on the ray
            // benchmarks does not get in the way of the lookup.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds_[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        // The base class finishes its own output first, so the ratios come below the table.
        ConsoleReporter::Finalize();
        printRatio("build", "BM_BuildBoostRtree", "BM_BuildSpatialIndex");
        printRatio("build", "BM_BuildBoostRtreeBulk", "BM_BuildSpatialIndex");
        printRatio("box queries", "BM_BoxQueriesBoostRtree", "BM_BoxQueriesSpatialIndex");
        printRatio("box queries", "BM_BoxQueriesBoostRtreeBulk", "BM_BoxQueriesSpatialIndex");
        printRatio("ray queries", "BM_RayQueriesBruteForce", "BM_RayQueriesSpatialIndex");
    }

private:
    // Prints nothing if either benchmark did not run, for example because of a filter. With 2.0 s
    // for the peer and 0.5 s for the index it prints 4.0x; a value below 1 means the index was
    // slower.
    void printRatio(const char* what, const std::string& peer, const std::string& ours) const {
        const auto p = seconds_.find(peer);
        const auto o = seconds_.find(ours);
        if (p == seconds_.end() || o == seconds_.end() || o->second <= 0) return;
        std::printf("%-12s spatial index %.1fx as fast as %s\n", what, p->second / o->second,
                    peer.c_str() + 3);
    }

    // Filled by ReportRuns as results arrive and read in Finalize; a repeated benchmark keeps its
    // last run.
    std::map<std::string, double> seconds_;
};

}  // namespace

// Written out instead of using BENCHMARK_MAIN so that the ratio reporter can be passed in.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so whatever is left is a mistake and ends
    // the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
