/*
 * Gathers triangle sets and step lines into batches, and supplies the orderings that let surfaces
 * and scales serve as map keys. Triangle sets are kept apart by layout flag, so appending joins
 * only sets with the same attributes. ScanPoints reduces a batch to a height range and a flat
 * footprint, and can be called for several batches in turn as long as the caller passes the same
 * firstPoint, border and footprint.
 */
#include "core/tool/geometry/PyramidRecords.h"

#include <algorithm>
#include <cwctype>
#include <utility>

#include "core/tool/util/CZKTLStrTool.h"
#include "platform/zkg/StrictOrder.h"

namespace ZKSmartPyramid {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartZkg::compareTotal;

namespace {

// An empty array counts as absent even when `count` is 0.
bool hasOnePer(const std::vector<std::int32_t>& ids, std::size_t count)
{
    return !ids.empty() && ids.size() == count;
}

void appendIds(std::vector<std::int32_t>& target, std::size_t oldCount, const std::vector<std::int32_t>& other,
               std::size_t otherCount)
{
    // `target` must have been complete before the append; 0 ids for 0 points qualifies. If 2
    // points without ids join 4 points with ids, the array stays at 4 for 6 points, and since it
    // no longer matches the old count, later appends leave it alone too.
    if (target.size() == oldCount && hasOnePer(other, otherCount))
        target.insert(target.end(), other.begin(), other.end());
}

void scanPoint(CZKIMPosition point, const CZKIMTransf& transf, bool moved, bool& firstPoint, SZKTLBorderInfo& border,
               std::set<CZKIMPosition>& footprint)
{
    // `point` is a copy, so neither the move nor the flattening below touches the batch.
    if (moved)
        point = transf.Apply(point);
    const double z = point.GetZ();
    // The initial border values must not enter the comparison: with all points at Z = 5, the
    // default bottom of 0 would win the minimum.
    if (firstPoint) {
        border.bottom = z;
        border.height = z;
        firstPoint = false;
    } else {
        border.bottom = std::min(border.bottom, z);
        border.height = std::max(border.height, z);
    }
    // Flattened points with the same X and Y collapse into one footprint entry.
    point.SetZ(0.0);
    footprint.insert(point);
}

}  // namespace

void SZKTLStepLine::Append(const SZKTLStepLine& other)
{
    // The old count is needed by both appendIds calls, after `points` has already grown.
    const std::size_t n = points.size();
    points.insert(points.end(), other.points.begin(), other.points.end());
    appendIds(batchIds, n, other.batchIds, other.points.size());
    appendIds(materialIds, n, other.materialIds, other.points.size());
}

void SZKTLTrangleGether::AddGeoTrangle(const ZKSmartZkg::SZKLGZkgGeoTrangle& set)
{
    // Returning before the map is indexed matters: operator[] would create an empty entry, and
    // IsEmpty() would then report a batch without geometry as filled.
    if (set.IsEmpty())
        return;
    trangleMap[set.GetAttrFlag()].Append(set);
}

void SZKTLTrangleGether::AddGeoTrangle(ZKSmartZkg::SZKLGZkgGeoTrangle&& set)
{
    if (set.IsEmpty())
        return;
    // The layout is read before the arrays can be moved out of `set`.
    const std::uint8_t flag = set.GetAttrFlag();
    trangleMap[flag].Append(std::move(set));
}

void SZKTLTrangleGether::Merge(const SZKTLTrangleGether& other)
{
    for (const auto& [flag, set] : other.trangleMap)
        trangleMap[flag].Append(set);
    if (!other.stepLine.points.empty())
        stepLine.Append(other.stepLine);
}

bool SZKTLTrangleGether::IsEmpty() const
{
    return trangleMap.empty() && stepLine.points.empty();
}

void SZKTLTrangleGether::Transform(const CZKIMTransf& transf)
{
    for (auto& entry : trangleMap)
        entry.second.Transform(transf);
    for (auto& point : stepLine.points)
        point = transf.Apply(point);
}

void SZKTLTrangleGether::ScanPoints(const CZKIMTransf& transf, bool& firstPoint, SZKTLBorderInfo& border,
                                    std::set<CZKIMPosition>& footprint) const
{
    // Tested once per call, so an identity placement costs no transform per point.
    const bool moved = !transf.identity();
    for (const auto& entry : trangleMap)
        for (const CZKIMPosition& point : entry.second.positions)
            scanPoint(point, transf, moved, firstPoint, border, footprint);
    for (const CZKIMPosition& point : stepLine.points)
        scanPoint(point, transf, moved, firstPoint, border, footprint);
}

bool SZKTLSurfaceIndex::operator<(const SZKTLSurfaceIndex& other) const
{
    // A std::map key needs a strict ordering even when a distance is NaN, which plain < on doubles
    // cannot give. The material comes last because its comparison is the longest.
    if (int c = compareTotal(minVisibleDistance, other.minVisibleDistance))
        return c < 0;
    if (int c = compareTotal(maxVisibleDistance, other.maxVisibleDistance))
        return c < 0;
    if (code1 != other.code1)
        return code1 < other.code1;
    if (code2 != other.code2)
        return code2 < other.code2;
    return mat < other.mat;
}

bool SZKTLBorderInfo::GetBox(ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box) const
{
    if (border.empty())
        return false;
    for (const CZKIMPosition& point : border) {
        box.AddPosition(CZKIMPosition(point.GetX(), point.GetY(), bottom));
        box.AddPosition(CZKIMPosition(point.GetX(), point.GetY(), bottom + height));
    }
    return true;
}

bool SZKTLVectorInfo::IsValid() const
{
    switch (type) {
    case kLine:
        return points.size() >= 2;
    case kPoint:
        return !points.empty();
    // Type 0, the default, lands here too, so a shape with nothing filled in is invalid.
    default:
        return points.size() >= 4;
    }
}

bool SZKTLScaleKey::operator<(const SZKTLScaleKey& other) const
{
    // No tolerance is applied: scales 1.0 and 1.0000001 are different keys and get separate
    // entries in the include cache.
    if (int c = compareTotal(x, other.x))
        return c < 0;
    if (int c = compareTotal(y, other.y))
        return c < 0;
    return compareTotal(z, other.z) < 0;
}

std::wstring MakeGuidText()
{
    std::wstring text = CZKTLStrTool::GetNewWGuid();
    // Digits and hyphens pass through towupper unchanged, so only the letters a to f are affected.
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
    return text;
}

}  // namespace ZKSmartPyramid
