/*
 * Declares a polyline that adds no data to PointListCurve: it supplies the type tag, a copy and an
 * AddPoint over the base's appendPoint, without the bulges and normal that CZKIMPolyline keeps.
 */
#pragma once

#include "platform/geomodel/PointListCurve.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

// A polyline of straight spans through 3D points.
class CZKIMPolyline3D : public PointListCurve
{
public:
    CZKIMPolyline3D() = default;
    explicit CZKIMPolyline3D(const std::vector<CZKIMPosition>& points, bool closed = false);

    static CZKIMPolyline3D* cast(CZKIMCurve* curve);
    static const CZKIMPolyline3D* cast(const CZKIMCurve* curve);

    EZKIMCurveType GetCurveType() const override { return eZKIMPolyline3D; }
    std::unique_ptr<CZKIMCurve> Clone() const override;

    void AddPoint(const CZKIMPosition& p) { appendPoint(p); }
};

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
