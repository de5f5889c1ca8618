#pragma once

#include <memory>

namespace ZKIM {
namespace GeometryPrimitiveResource {

class CZKIMTransf;

enum EZKIMCurveType
{
    eZKIMLineSegment = 89,
    eZKIMBoundArc = 90,
    eZKIMPolyline = 92,
    eZKIMPolyline3D = 96,
};

// Base of the curve values; each derived curve is an ordinary copyable value.
class CZKIMCurve
{
public:
    virtual ~CZKIMCurve() = default;

    virtual EZKIMCurveType GetCurveType() const = 0;
    virtual std::unique_ptr<CZKIMCurve> Clone() const = 0;
    virtual void TransformBy(const CZKIMTransf& transf) = 0;

protected:
    CZKIMCurve() = default;
    CZKIMCurve(const CZKIMCurve&) = default;
    CZKIMCurve& operator=(const CZKIMCurve&) = default;
};

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
