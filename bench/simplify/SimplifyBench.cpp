// Quadric simplification of a 1,000,000-triangle torus to 10 %, beside
// meshoptimizer's meshopt_simplify at the same target. Both report the
// triangles left and how far the centres of those triangles lie from the true
// torus (the geometric error of the result), in units of the tube radius.
#include <benchmark/benchmark.h>

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/CZKTLQuadricSimplifier.h"
#include "core/tool/geometry/tests/TestMeshes.h"

namespace {

constexpr int kAround = 1000;
constexpr int kTube = 500;  // 2 * 1000 * 500 = 1,000,000 triangles
constexpr double kRadius = 1.0;
constexpr double kTubeRadius = 0.3;
constexpr double kFraction = 0.1;

// Made on the first call and shared as read-only input by all three benchmarks, so they start from
// the same mesh.
const ZKSmartZkg::SZKLGZkgGeoTrangle& torus()
{
    static const ZKSmartZkg::SZKLGZkgGeoTrangle mesh =
        ZKSmartTool::testmeshes::MakeTorus(kAround, kTube, kRadius, kTubeRadius);
    return mesh;
}

struct Deviation
{
    double max = 0.0;
    double mean = 0.0;
};

// Distance of every triangle centre from the torus surface.
template <typename PositionOf>
Deviation centreDeviation(std::size_t triangleCount, PositionOf corner)
{
    // The corner argument is a callable giving corner k of triangle t as something indexable by
    // axis, which lets both result layouts share this code. A flat triangle with its corners on
    // the torus generally has its centre slightly off it, so even a fine mesh does not score zero.
    Deviation d;
    for (std::size_t t = 0; t < triangleCount; ++t) {
        double c[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const auto p = corner(t, k);
            for (int a = 0; a < 3; ++a)
                c[a] += p[a] / 3.0;
        }
        const double e = ZKSmartTool::testmeshes::TorusDistance(c[0], c[1], c[2], kRadius, kTubeRadius);
        d.max = std::max(d.max, e);
        d.mean += e;
    }
    // With no triangles left the mean stays 0 instead of dividing by zero.
    if (triangleCount)
        d.mean /= double(triangleCount);
    return d;
}

void report(benchmark::State& state, std::size_t triangles, const Deviation& d)
{
    state.counters["triangles"] = double(triangles);
    // Dividing by the tube radius of 0.3 turns a distance of 0.003 into 0.01.
    state.counters["maxErr/r"] = d.max / kTubeRadius;
    state.counters["meanErr/r"] = d.mean / kTubeRadius;
}

void BM_QuadricSimplifier(benchmark::State& state)
{
    const auto& mesh = torus();
    const std::size_t triangleCount = mesh.indices.size() / 3;
    std::size_t left = 0;
    Deviation deviation;
    for (auto _ : state) {
        // A new simplifier is filled in each round, since the previous one holds an already
        // reduced mesh. Filling it is part of the measured time.
        ZKSmartTool::CZKTLQuadricSimplifier simplifier;
        simplifier.Reserve(mesh.positions.size(), triangleCount);
        for (const auto& p : mesh.positions)
            simplifier.AddVertex({p.GetX(), p.GetY(), p.GetZ()});
        for (std::size_t t = 0; t < triangleCount; ++t)
            simplifier.AddTriangle(mesh.indices[3 * t], mesh.indices[3 * t + 1], mesh.indices[3 * t + 2]);
        // The target is 1,000,000 * 0.1 = 100,000 triangles.
        simplifier.Simplify(static_cast<int>(triangleCount * kFraction), 3.0);
        const auto& result = simplifier.GetTriangles();
        const auto& vertices = simplifier.GetVertices();
        left = result.size();
        // The deviation is worked out with the clock stopped, but still inside the round, because
        // result and vertices refer into the simplifier, which is destroyed when the round ends.
        state.PauseTiming();
        deviation = centreDeviation(left, [&](std::size_t t, int k) {
            const auto& p = vertices[result[t].v[k]].p;
            return std::array<double, 3>{p.x, p.y, p.z};
        });
        state.ResumeTiming();
    }
    report(state, left, deviation);
}

void BM_MeshoptSimplify(benchmark::State& state)
{
    const auto& mesh = torus();
    std::vector<float> positions;
    for (const auto& p : mesh.positions)
        positions.insert(positions.end(), {float(p.GetX()), float(p.GetY()), float(p.GetZ())});
    const std::vector<unsigned int> indices(mesh.indices.begin(), mesh.indices.end());
    // Rounds down to whole triangles before going back to indices: 3,000,000 / 3 * 0.1 = 100,000
    // triangles, or 300,000 indices.
    const std::size_t target = static_cast<std::size_t>(indices.size() / 3 * kFraction) * 3;
    // meshoptimizer needs room for the full input index count here, not just for the target.
    std::vector<unsigned int> result(indices.size());
    std::size_t count = 0;
    float relativeError = 0.0f;
    for (auto _ : state) {
        // A target error of 1 (the whole mesh extent) lets the count alone decide.
        count = meshopt_simplify(result.data(), indices.data(), indices.size(), positions.data(),
                                 mesh.positions.size(), 3 * sizeof(float), target, 1.0f, 0, &relativeError);
        benchmark::DoNotOptimize(result.data());
    }
    // Can wait until after the loop: result still holds the last round, and its indices point into
    // the unchanged input positions.
    const Deviation deviation = centreDeviation(count / 3, [&](std::size_t t, int k) {
        const float* p = &positions[3 * result[3 * t + k]];
        return std::array<double, 3>{p[0], p[1], p[2]};
    });
    report(state, count / 3, deviation);
    // The reported error is relative to the mesh extent, so it is scaled back to a length first.
    // With an extent of about 2.6, an error of 0.001 is 0.0026, or about 0.0087 tube radii.
    state.counters["meshoptErr/r"] =
        relativeError * meshopt_simplifyScale(positions.data(), mesh.positions.size(), 3 * sizeof(float)) /
        kTubeRadius;
}

// The whole tool path: welding per material, simplification and rebuilding the map.
void BM_DealSimpMatMap(benchmark::State& state)
{
    double reached = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round gets a freshly filled map, because the call reduces the map it is given.
        // Filling and clearing happen with the clock stopped, so only the simplification path is
        // measured.
        ZKSmartPyramid::MatMap map;
        map[ZKSmartPyramid::SZKTLMat()].AddGeoTrangle(torus());
        state.ResumeTiming();
        reached = CZKTLGeoTool::DealSimpMatMap(map, kFraction);
        state.PauseTiming();
        map.clear();
        state.ResumeTiming();
    }
    state.counters["reached"] = reached;
}

}  // namespace

// Fixed counts keep the run short: the library does not repeat these slow bodies to find a
// suitable number of rounds.
BENCHMARK(BM_QuadricSimplifier)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MeshoptSimplify)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DealSimpMatMap)->Unit(benchmark::kMillisecond)->Iterations(2);
