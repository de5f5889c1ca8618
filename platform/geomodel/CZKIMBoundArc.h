#pragma once

#include "platform/geomodel/CZKIMCurve.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMVector.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

// A circular arc from a start point, counter-clockwise about a unit normal
// around a centre, through a sweep angle in (0, 2*pi] radians. The default arc
// is empty (zero radius and sweep).
class CZKIMBoundArc : public CZKIMCurve
{
public:
    CZKIMBoundArc() = default;
    // The normal is normalised; a negative sweep turns clockwise, stored as a
    // positive sweep about the reversed normal.
    CZKIMBoundArc(const CZKIMPosition& centre, const CZKIMPosition& start, double sweepAngle, const CZKIMVector& normal);
    // Arc of a polyline span: bulge = tan(sweep / 4), counter-clockwise about
    // the normal when positive. False, leaving out unchanged, for a zero bulge,
    // coincident ends or a normal along the chord.
    static bool FromBulge(const CZKIMPosition& start, const CZKIMPosition& end, double bulge,
                          const CZKIMVector& normal, CZKIMBoundArc& out);
    // An arc in the plane of the normal with angles measured from the local x
    // axis of plane_to_world_transf (the convention of CAD drawings); a start
    // angle equal to the end angle gives a full circle.
    static CZKIMBoundArc FromAngles(const CZKIMPosition& centre, double radius, const CZKIMVector& normal,
                                    double startAngle, double endAngle);

    static CZKIMBoundArc* cast(CZKIMCurve* curve);
    static const CZKIMBoundArc* cast(const CZKIMCurve* curve);

    EZKIMCurveType GetCurveType() const override { return eZKIMBoundArc; }
    std::unique_ptr<CZKIMCurve> Clone() const override;
    // Exact for rigid motions and uniform scales; a mirror reverses the normal.
    void TransformBy(const CZKIMTransf& transf) override;

    const CZKIMPosition& GetCenter() const { return m_centre; }
    const CZKIMVector& GetNormal() const { return m_normal; }
    const CZKIMPosition& GetStartPoint() const { return m_start; }
    CZKIMPosition GetEndPoint() const;
    double GetRadius() const;
    double GetSweepAngle() const { return m_sweep; }
    double GetLength() const { return GetRadius() * m_sweep; }
    // The point reached after turning angle (radians) from the start point.
    CZKIMPosition GetPointAtAngle(double angle) const;
    bool IsEmpty() const;

private:
    CZKIMPosition m_centre;
    CZKIMPosition m_start;
    CZKIMVector m_normal = CZKIMVector(0.0, 0.0, 1.0);
    double m_sweep = 0.0;
};

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
