/*
 * Times polygon triangulation on a concave outline of growing size, and two small transform
 * operations: multiplying transforms and moving a point. Inputs are built before each timed loop.
 * The transform loops feed each result into the next step, so no iteration can be computed ahead
 * or dropped.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/geomodel/CZKIMMeshShellAlgorithm.h"
#include "platform/geomodel/CZKIMTransf.h"

using namespace ZKIM::GeometryPrimitiveResource;
using ZKIM::ALGORITHM::CZKIMMeshShellAlgorithm;

namespace {

// A comb: a concave polygon with two reflex corners per tooth.
std::vector<CZKIMPosition> comb(int teeth)
{
    std::vector<CZKIMPosition> ring{CZKIMPosition(0, 0, 0), CZKIMPosition(2.0 * teeth, 0, 0)};
    // Teeth run right to left, four corners each, so the ring has 4 * teeth + 2 corners.
    for (int t = teeth - 1; t >= 0; --t) {
        ring.emplace_back(2.0 * t + 2, 10, 0);
        ring.emplace_back(2.0 * t + 1, 10, 0);
        ring.emplace_back(2.0 * t + 1, 1, 0);
        ring.emplace_back(2.0 * t, 1, 0);
    }
    // Raises the last corner from (0, 1) to (0, 10), so the closing edge runs down x = 0 to the
    // origin.
    ring.back().SetY(10);
    return ring;
}

void BM_TriangulateConcavePolygon(benchmark::State& state)
{
    const std::vector<CZKIMPosition> ring = comb(static_cast<int>(state.range(0)) / 4);
    // The face list is a corner count followed by that many indices: 102, 0, 1, ... 101 for
    // argument 100 (25 teeth).
    std::vector<int> faces{static_cast<int>(ring.size())};
    for (std::size_t i = 0; i < ring.size(); ++i)
        faces.push_back(static_cast<int>(i));
    for (auto _ : state) {
        std::vector<int> indices;
        CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(ring, faces, indices);
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TriangulateConcavePolygon)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

void BM_TransfProduct(benchmark::State& state)
{
    const CZKIMTransf a = rotate_transf(0.3, CZKIMVector(1, 2, 3)) * translate_transf(CZKIMVector(4, 5, 6));
    CZKIMTransf accumulated;
    for (auto _ : state) {
        accumulated = accumulated * a;
        benchmark::DoNotOptimize(accumulated);
    }
}
BENCHMARK(BM_TransfProduct);

void BM_TransformPoint(benchmark::State& state)
{
    const CZKIMTransf t = rotate_transf(0.3, CZKIMVector(1, 2, 3)) * translate_transf(CZKIMVector(4, 5, 6));
    CZKIMPosition p(1, 2, 3);
    for (auto _ : state) {
        p = p * t;
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_TransformPoint);

}  // namespace
