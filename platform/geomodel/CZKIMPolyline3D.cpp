/*
 * Gives the straight-span polyline its construction from points, checked downcasts and copying,
 * while point storage stays in PointListCurve. The casts compare the type tag before converting
 * and return null for a null pointer or another curve type.
 */
#include "platform/geomodel/CZKIMPolyline3D.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

CZKIMPolyline3D::CZKIMPolyline3D(const std::vector<CZKIMPosition>& points, bool closed)
{
    SetPointVec(points);
    SetClosedFlag(closed);
}

CZKIMPolyline3D* CZKIMPolyline3D::cast(CZKIMCurve* curve)
{
    return (curve && curve->GetCurveType() == eZKIMPolyline3D) ? static_cast<CZKIMPolyline3D*>(curve) : nullptr;
}

const CZKIMPolyline3D* CZKIMPolyline3D::cast(const CZKIMCurve* curve)
{
    return (curve && curve->GetCurveType() == eZKIMPolyline3D) ? static_cast<const CZKIMPolyline3D*>(curve) : nullptr;
}

std::unique_ptr<CZKIMCurve> CZKIMPolyline3D::Clone() const
{
    return std::make_unique<CZKIMPolyline3D>(*this);
}

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
