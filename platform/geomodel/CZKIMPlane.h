#pragma once

#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/geomodel/CZKIMVector.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

// A plane through a point with a unit normal; the XY plane by default.
class CZKIMPlane
{
public:
    CZKIMPlane() = default;
    // The normal is normalised; a zero normal leaves an invalid plane.
    CZKIMPlane(const CZKIMPosition& position, const CZKIMVector& normal);

    const CZKIMPosition& GetPosition() const { return m_position; }
    void SetPosition(const CZKIMPosition& position) { m_position = position; }
    const CZKIMVector& GetNormal() const { return m_normal; }
    void SetNormal(const CZKIMVector& normal);
    // False for a zero normal.
    bool IsValid() const;

    // Signed distance of p along the normal.
    double GetDistance(const CZKIMPosition& p) const;
    // Foot of the perpendicular from p.
    CZKIMPosition GetProjPoint(const CZKIMPosition& p) const;
    // The point where the line through p along direction meets the plane; false,
    // leaving out unchanged, when the line is parallel to the plane.
    bool GetProjPoint(const CZKIMPosition& p, const CZKIMVector& direction, CZKIMPosition& out) const;

    void TransformBy(const CZKIMTransf& transf);

private:
    CZKIMPosition m_position;
    CZKIMVector m_normal = CZKIMVector(0.0, 0.0, 1.0);
};

// The transform that maps the XY plane onto the plane: the origin to the plane's
// point and +z to its normal. The local x axis is the arbitrary axis of CAD
// drawings: Y x n when the normal is near the z axis (|nx|, |ny| < 1/64), Z x n
// otherwise; y = n x x.
CZKIMTransf plane_to_world_transf(const CZKIMPlane& plane);

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
