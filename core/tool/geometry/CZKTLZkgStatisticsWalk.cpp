/*
 * Totals the triangles of a file: the static entry point sends a walker through it, and the
 * callback adds each flattened set to the walker's running count.
 */
#include "core/tool/geometry/CZKTLZkgStatisticsWalk.h"

#include "core/tool/geometry/CZKTLGeoTool.h"

void CZKTLZkgStatisticsWalk::OnDealGeo(const ZKSmartZkg::SZKLGZkgCompGeo& /*compGeo*/,
                                       const ZKSmartZkg::SZKLGZkgAttr& attr, const ZKSmartZkg::SZKLGZkgGeo& geo,
                                       ZKSmartZkg::CZKLGBlockReader* reader)
{
    // Required as an argument by FlattenWithIncludes; its contents are not read here.
    ZKSmartPyramid::IncludeGeoMap includeGeos;
    for (const auto& entry : CZKTLGeoTool::FlattenWithIncludes(attr, geo, reader, includeGeos))
        for (const auto& set : entry.second.trangles)
            triangleCount += static_cast<std::int32_t>(set.indices.size() / 3);
}

std::int32_t CZKTLGeoTool::TriangleStatistics(const std::wstring& path)
{
    CZKTLZkgStatisticsWalk walk;
    IterZkg(path, &walk);
    return walk.triangleCount;
}
