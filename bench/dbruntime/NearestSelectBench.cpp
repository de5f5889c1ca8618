// Choosing what the camera sees: the border index's frustum query over
// 100,000 boxes, nearest box first, and as the peer a Boost.Geometry R-tree
// `nearest` query for as many boxes on the same boxes and tree parameters.
// Queries per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <iterator>
#include <random>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "core/db/base/CZKDBBoxIndex.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using Point = bg::model::point<double, 3, bg::cs::cartesian>;
using Box = bg::model::box<Point>;
using Entry = std::pair<Box, int*>;

constexpr int kBoxes = 100000;

struct Scene
{
    // The address of each int is what both structures store for a box, so this vector must keep
    // its size once boxes are inserted: a reallocation would leave them with dangling pointers.
    std::vector<int> values = std::vector<int>(kBoxes);
    std::vector<CZKIMBoundingBox> boxes;
    ZKSmartDB::CZKDBBoxIndex<int> index;
    bgi::rtree<Entry, bgi::rstar<16>> peer;
    ZKSmartPyramid::SZKTLCamera camera;
    ZKSmartTool::SZKTLFrustum frustum;
    // Length of the frustum query's answer, filled in at the end of the constructor; RtreeNearest
    // asks for this many neighbours.
    std::size_t visible = 0;

    // A city of blocks 2 km square; the camera stands at one side, looking across.
    Scene()
    {
        // The fixed seed repeats the same city from run to run, so timings can be compared.
        std::mt19937 random(11);
        std::uniform_real_distribution<double> place(0, 2000), size(2, 30), height(3, 80);
        for (int& value : values) {
            const double x = place(random), y = place(random), w = size(random), d = size(random);
            boxes.emplace_back(CZKIMPosition(x, y, 0), CZKIMPosition(x + w, y + d, height(random)));
            index.Insert(&value, boxes.back());
            // The corners are read back from the stored box, so the tree gets the same numbers as
            // the index.
            const CZKIMPosition low = boxes.back().LowPt(), high = boxes.back().HighPt();
            peer.insert(Entry(Box(Point(low.GetX(), low.GetY(), low.GetZ()),
                                  Point(high.GetX(), high.GetY(), high.GetZ())),
                              &value));
        }
        // The eye is 50 units outside the edge y = 0 and looks slightly down. Direction and up are
        // perpendicular (0.96 x 0.28 - 0.28 x 0.96 = 0), and the view axis meets the far plane at
        // y = -50 + 1500 x 0.96 = 1390, so the far end of the city is cut off.
        camera.position = CZKIMPosition(1000, -50, 120);
        camera.direction = CZKIMVector(0, 0.96, -0.28).normalise();
        camera.up = CZKIMVector(0, 0.28, 0.96).normalise();
        camera.nearPlane = 1;
        camera.farPlane = 1500;
        camera.fov = 60.0 * M_PI / 180.0;
        camera.aspect = 16.0 / 9.0;
        frustum = ZKSmartTool::SZKTLFrustum::FromCamera(camera);
        std::vector<int*> found;
        index.QueryFrustum(frustum, camera.position, found);
        visible = found.size();
    }
};

const Scene& scene()
{
    // Built on the first call and shared by both benchmarks; they call it before their timing
    // loops, so filling the trees stays out of the time.
    static const Scene instance;
    return instance;
}

void FrustumNearestFirst(benchmark::State& state)
{
    const Scene& s = scene();
    std::vector<int*> found;
    for (auto _ : state) {
        found.clear();
        s.index.QueryFrustum(s.frustum, s.camera.position, found);
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["boxes found"] = double(found.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FrustumNearestFirst)->Unit(benchmark::kMillisecond);

void RtreeNearest(benchmark::State& state)
{
    const Scene& s = scene();
    const Point eye(s.camera.position.GetX(), s.camera.position.GetY(), s.camera.position.GetZ());
    std::vector<Entry> found;
    for (auto _ : state) {
        found.clear();
        // The tree knows nothing of the frustum: it returns as many boxes, but those closest to
        // the eye, including ones outside the view.
        s.peer.query(bgi::nearest(eye, unsigned(s.visible)), std::back_inserter(found));
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["boxes found"] = double(found.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RtreeNearest)->Unit(benchmark::kMillisecond);

}  // namespace
