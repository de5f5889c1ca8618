/*
 * Times coordinate conversions of a single point, longitude 116.39, latitude 39.91, height 45. Two
 * cases go to UTM or Cartesian coordinates and back; the other two project one way, with a wrapper
 * set up once before the loop or with the projection text passed on each call.
 */
#include <benchmark/benchmark.h>

#include "core/tool/gis/CZKTLProj4Wrapper.h"
#include "core/tool/gis/IZKTLCesiumEllipsoid.h"

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartTool::GetCesiumEllipsoid;

namespace {

void BM_Wgs84ToUtmAndBack(benchmark::State& state)
{
    const auto* ellipsoid = GetCesiumEllipsoid();
    CZKIMPosition point(116.39, 39.91, 45);
    for (auto _ : state) {
        // Each result is the next input, so the passes form a chain that can't be computed once
        // and reused. One iteration covers two conversions.
        point = ellipsoid->UtmToWgs84(ellipsoid->Wgs84ToUtm(point));
        benchmark::DoNotOptimize(point);
    }
}
BENCHMARK(BM_Wgs84ToUtmAndBack);

void BM_CartesianRoundTrip(benchmark::State& state)
{
    const auto* ellipsoid = GetCesiumEllipsoid();
    CZKIMPosition point(116.39, 39.91, 45);
    for (auto _ : state) {
        point = ellipsoid->CartesianToCartographic(ellipsoid->CartographicToCartesian(point));
        benchmark::DoNotOptimize(point);
    }
}
BENCHMARK(BM_CartesianRoundTrip);

// One wrapper reused, as callers converting many points do.
void BM_Proj4WrapperPoint(benchmark::State& state)
{
    ZKSmartTool::CZKTLProj4Wrapper wrapper;
    // Zone 50 spans longitudes 114 to 120 and so contains the test point.
    wrapper.Init("+proj=longlat +ellps=WGS84 +datum=WGS84 +no_defs", "+proj=utm +zone=50 +datum=WGS84 +no_defs");
    const CZKIMPosition point(116.39, 39.91, 45);
    for (auto _ : state)
        benchmark::DoNotOptimize(wrapper.TranformPt(point));
}
BENCHMARK(BM_Proj4WrapperPoint);

// A wrapper built and released per point.
void BM_Wgs84ToProjPerCall(benchmark::State& state)
{
    const auto* ellipsoid = GetCesiumEllipsoid();
    const CZKIMPosition point(116.39, 39.91, 45);
    for (auto _ : state)
        benchmark::DoNotOptimize(ellipsoid->Wgs84ToProj(point, L"+proj=utm +zone=50 +datum=WGS84 +no_defs"));
}
BENCHMARK(BM_Wgs84ToProjPerCall);

}  // namespace
