#include "core/tool/geometry/CZKTLZkgStatisticsWalk.h"

#include "core/tool/geometry/CZKTLGeoTool.h"

void CZKTLZkgStatisticsWalk::OnDealGeo(const ZKSmartZkg::SZKLGZkgCompGeo& /*compGeo*/,
                                       const ZKSmartZkg::SZKLGZkgAttr& attr, const ZKSmartZkg::SZKLGZkgGeo& geo,
                                       ZKSmartZkg::CZKLGBlockReader* reader)
{
    const ZKIM::GeometryPrimitiveResource::CZKIMTransf identity;
    ZKSmartPyramid::AttrGeoMap flattened;
    CZKTLGeoTool::HandleGeoExtract(attr, geo, flattened, identity);
    ZKSmartPyramid::IncludeGeoMap includeGeos;
    CZKTLGeoTool::ExtractAttrGeoMapInclude(flattened, reader, includeGeos, identity);
    for (const auto& entry : flattened)
        for (const auto& set : entry.second.trangles)
            triangleCount += static_cast<std::int32_t>(set.indices.size() / 3);
}

std::int32_t CZKTLGeoTool::TriangleStatistics(const std::wstring& path)
{
    CZKTLZkgStatisticsWalk walk;
    IterZkg(path, &walk);
    return walk.triangleCount;
}
