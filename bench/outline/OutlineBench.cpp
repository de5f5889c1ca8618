// Outline extraction of a 202,800-triangle model (100 placements of a
// 2,028-triangle building) at the default 1024 x 768 image: the whole
// conversion, and the 24 base views split into their phases (id render with the
// visible-triangle pass, block pass with its small read-back, bit-table read-back).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>

#include "bench/outline/BuildingGrid.h"
#include "core/tool/geometry/outline/CZKTLOutlineCvt.h"
#include "core/tool/geometry/outline/CZKTLOutlineRender.h"
#include "platform/geomodel/CZKIMMatrix4.h"

namespace {

using outlinebench::model;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartTool::CZKTLOutlineCvt;
using ZKSmartTool::CZKTLOutlineRender;
using ZKSmartTool::SZKTLGeoTrangle;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

constexpr double kPi = 3.14159265358979323846;

// A 32-bit FNV-1a digest of the kept triangles, so that runs of two builds
// show whether they keep the same ones.
std::uint32_t digestOf(const SZKLGZkgGeoTrangle& kept)
{
    std::uint32_t digest = 2166136261u;
    const auto add = [&digest](std::int64_t value) {
        // Feeds eight bytes per value, lowest first, so the digest does not depend on the
        // machine's byte order.
        for (int byte = 0; byte < 8; ++byte, value >>= 8) {
            digest ^= static_cast<std::uint32_t>(value & 0xFF);
            digest *= 16777619u;
        }
    };
    // Order counts: the same triangles listed in another order give another digest.
    for (std::int32_t index : kept.indices)
        add(index);
    // Coordinates enter as whole thousandths, 12.3456 as 12346, so most differences far below a
    // millimetre leave the digest alone.
    for (const CZKIMPosition& p : kept.positions)
        for (double coordinate : {p.GetX(), p.GetY(), p.GetZ()})
            add(std::llround(coordinate * 1000));
    return digest;
}

void BM_DealCvt(benchmark::State& state)
{
    // Copies the map but not the geometry: the entry still points at the shared model's building.
    std::map<unsigned, SZKTLGeoTrangle> meshes = model().meshes;
    std::size_t visibleTriangles = 0;
    std::uint32_t digest = 0;
    for (auto _ : state) {
        std::map<unsigned, SZKLGZkgGeoTrangle> out;
        CZKTLOutlineCvt cvt;
        if (!cvt.DealCvt(meshes, out, model().box, false)) {
            state.SkipWithError("conversion failed");
            return;
        }
        // Key 0 is the key the model's only mesh was stored under. Three indices make a triangle.
        visibleTriangles = out[0].indices.size() / 3;
        digest = digestOf(out[0]);
    }
    state.counters["triangles"] = static_cast<double>(model().TriangleCount());
    state.counters["visible"] = static_cast<double>(visibleTriangles);
    // A double holds any 32-bit integer exactly, so the digest survives the conversion.
    state.counters["digest"] = static_cast<double>(digest);
}
// Fixed at one iteration, so the reported time is that of a single conversion and not an average.
BENCHMARK(BM_DealCvt)->Unit(benchmark::kSecond)->Iterations(1);

// Uses the steady clock, so a change to the system time cannot distort a phase.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The 24 base views (three pitches, eight yaws), each framing the whole box.
void BM_BaseViewPhases(benchmark::State& state)
{
    // Renderer and OpenGL set-up stay outside the loop and are not part of any phase.
    CZKTLOutlineRender render(model().meshes, {});
    if (!render.Init()) {
        state.SkipWithError("OpenGL set-up failed");
        return;
    }
    const CZKIMBoundingBox& box = model().box;
    const CZKIMPosition middle = box.MiddlePt();
    // Half the box's diagonal would put the eye on the sphere around the box; 0.625 keeps it
    // outside from every direction, by an eighth of the diagonal.
    const double distance = 0.625 * box.LowPt().DistToPt(box.HighPt());
    double renderSeconds = 0.0;
    double blockSeconds = 0.0;
    double readBackSeconds = 0.0;
    for (auto _ : state) {
        for (double pitch : {-kPi / 4, 0.0, kPi / 4}) {
            for (int yaw = 0; yaw < 8; ++yaw) {
                const double angle = yaw * kPi / 4;
                // Yaw 0 with pitch 0 puts the eye on the negative y side, looking along positive
                // y. A negative pitch raises the eye: at -45 degrees the z offset is positive and
                // the view looks down.
                const CZKIMVector offset(std::cos(pitch) * std::sin(angle) * distance,
                                         -std::cos(pitch) * std::cos(angle) * distance, -std::sin(pitch) * distance);
                const CZKIMPosition eye = middle + offset;
                // Cross products give the side vector and, from it, the up vector. This needs an
                // offset that is not parallel to z, which holds because the pitch stays within 45
                // degrees.
                const CZKIMVector side = offset * CZKIMVector::ZAxis;
                const CZKIMMatrix4 view = CZKIMMatrix4::LookAtMatrix(eye, -offset, side * offset);
                // The box in view space gives the exact width and height to frame. The eye looks
                // at the box's middle, so the projection can be symmetric about the axis.
                const CZKIMBoundingBox seen = box * view.ToTransf();
                const double width = seen.HighPt().GetX() - seen.LowPt().GetX();
                const double height = seen.HighPt().GetY() - seen.LowPt().GetY();
                render.SetProjection(CZKIMMatrix4::OrthoMatrix(-width / 2, width / 2, -height / 2, height / 2, 0.1,
                                                               seen.LowPt().DistToPt(seen.HighPt())));

                auto start = std::chrono::steady_clock::now();
                render.RenderView(view);
                // OpenGL may return before the work is done; waiting here keeps the rendering time
                // from being charged to the block pass.
                glFinish();
                renderSeconds += secondsSince(start);

                start = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(render.ReadBlockStats(render.GetProjection() * view));
                blockSeconds += secondsSince(start);
            }
        }
        // Read once after all 24 views, so its share weighs one read-back against 24 renders and
        // block passes.
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(render.ReadVisible());
        readBackSeconds += secondsSince(start);
    }
    // Sums the three timed phases only; computing the matrices and setting the projection are left
    // out of the shares.
    const double total = renderSeconds + blockSeconds + readBackSeconds;
    state.counters["render_share"] = renderSeconds / total;
    state.counters["block_pass_share"] = blockSeconds / total;
    state.counters["bits_readback_share"] = readBackSeconds / total;
    // Covers the render phase alone. Three iterations of 24 views make 72, so 0.36 s of rendering
    // would show as 5 ms.
    state.counters["ms_per_view"] = 1000.0 * renderSeconds / (24.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BaseViewPhases)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
