/*
 * Measures triangle maps and derives octree levels, tile errors and URIs from plain numbers and
 * names. Counts and areas are summed over all batches of a map, and TargetLevel turns such a pair
 * into a level. Nothing here keeps state between calls.
 */
#include "core/db/import/TileRecords.h"

#include <algorithm>
#include <cmath>

#include "core/tool/geometry/CZKTLGeoTool.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;

namespace {

constexpr double kErrorBase = 221.70250336881628;  // 128 * sqrt(3)

}  // namespace

std::uint32_t CountTriangles(const ZKSmartPyramid::MatMap& map)
{
    std::uint64_t count = 0;
    for (const auto& [mat, gether] : map) {
        for (const auto& [flag, set] : gether.trangleMap)
            count += set.indices.size() / 3;
    }
    // Summed in 64 bits and capped, so a huge map cannot wrap round to a small count.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX));
}

double SumArea(const ZKSmartPyramid::MatMap& map)
{
    double area = 0.0;
    for (const auto& [mat, gether] : map) {
        for (const auto& [flag, set] : gether.trangleMap)
            area += CZKTLGeoTool::GetGeoTrangleArea(set);
    }
    return area;
}

void AddGatherToBox(const ZKSmartPyramid::SZKTLTrangleGether& gether, CZKIMBoundingBox& box)
{
    for (const auto& [flag, set] : gether.trangleMap) {
        for (const auto& point : set.positions)
            box.AddPosition(point);
    }
    for (const auto& point : gether.stepLine.points)
        box.AddPosition(point);
}

CZKIMBoundingBox MapBox(const ZKSmartPyramid::MatMap& map)
{
    CZKIMBoundingBox box;
    for (const auto& [mat, gether] : map)
        AddGatherToBox(gether, box);
    return box;
}

std::uint32_t TargetLevel(std::uint32_t triangles, double area)
{
    // No area (degenerate triangles) counts as the densest: the finest level.
    if (!(area > 0.0) || triangles == 0)
        return area > 0.0 ? 3 : 8;
    // 6400 triangles over an area of 100 give a density of 64, log2 is 6, and the level is 3 + 2 =
    // 5. Densities below 8 stay at 3.
    const double level = 3.0 - std::trunc(std::log2(double(triangles) / area) / -3.0);
    return static_cast<std::uint32_t>(std::clamp(level, 3.0, 8.0));
}

double NodeGeometricError(double width)
{
    if (!(width > 0.0))
        return kErrorBase / 2.0;
    // Truncation gives k = 0 for widths between 256 and 1024, both excluded. Width 128 gives k = 2
    // and an error of 1.73, width 64 gives k = 3 and 0.87.
    const int k = static_cast<int>(std::trunc(std::log2(512.0 / width)));
    if (k < 0)
        return 110.85125168440814;
    if (k == 0)
        return 55.42562584220407;
    if (k <= 2)
        return kErrorBase / std::ldexp(1.0, k + 5);
    return kErrorBase / (std::ldexp(1.0, k + 4) * (k - 1));
}

std::wstring SZKDBTileWriteCtx::MakeUri(const std::wstring& name) const
{
    // A root's file is named from the output folder, other files from the folder of the nested
    // JSON above them.
    if (cellFolder.empty())
        return groupFolder.empty() ? name : groupFolder + L"/" + name;
    return pathFolder.empty() ? cellFolder + L"/" + name : pathFolder + L"/" + name;
}

}  // namespace ZKSmartDB
