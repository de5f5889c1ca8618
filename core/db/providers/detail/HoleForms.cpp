/*
 * Closes and orients a hole's footprint ring and converts a hole to and from its JSON element,
 * transposing the transform on the way out and again on the way in, so a change to one side needs
 * its counterpart in the other.
 */
#include "core/db/providers/detail/HoleForms.h"

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/geomodel/CZKIMMatrix4.h"
#include "platform/geomodel/CZKIMPolyAlgorithm.h"

namespace ZKSmartDB {

using ZKIM::ALGORITHM::CZKIMPolyAlgorithm;
using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

void MakeCounterClockwiseRing(std::vector<CZKIMPosition>& ring)
{
    if (ring.empty())
        return;
    // Closing comes before the orientation test, so the reversed ring is closed as well.
    if (ring.front() != ring.back())
        ring.push_back(ring.front());
    const CZKIMPolyline polyline(ring, true);
    if (CZKIMPolyAlgorithm::IsClockWise(polyline))
        ring = CZKIMPolyAlgorithm::ReversePoly(polyline).GetPoints();
}

void WriteHoleJson(const ZKSmartFormat::SZKFTGuid& guid, const ZKSmartPyramid::SZKTLHoleInfo& info,
                   ZKSmartTool::CZKTLJson& element)
{
    element[L"guid"] = guid.GetText();
    CZKTLGeoTool::CvtBorderInfoToJson(info, element);
    ZKSmartTool::CZKTLJson matrix = element[L"matrix"];
    CZKTLGeoTool::CvtMatrixToJson(CZKIMMatrix4::Cast(info.transf).Transpose(), matrix);
}

void ReadHoleJson(const ZKSmartTool::CZKTLJson& element, ZKSmartFormat::SZKFTGuid& guid,
                  ZKSmartPyramid::SZKTLHoleInfo& info)
{
    guid.SetText(element[L"guid"].AsStr());
    // Defaults in place before the keys are read; a height still at -1 fails CHoleMap::IsUsable.
    info.bottom = 0.0;
    info.height = -1.0;
    CZKTLGeoTool::CvtJsonToBorderInfo(element, info);
    CZKIMMatrix4 matrix;
    // When the conversion fails, info.transf keeps the value the caller passed in.
    if (CZKTLGeoTool::CvtJsonToMatrix(element[L"matrix"], matrix))
        info.transf = matrix.Transpose().ToTransf();
}

}  // namespace ZKSmartDB
