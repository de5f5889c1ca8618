/*
 * Builds and moves circular arcs held as centre, start point, unit normal and sweep; end point and
 * radius are worked out on demand. The factories reduce a bulge or an angle pair to those values
 * and go through the constructor, which settles the sign and limit of the sweep. Points on the arc
 * come from turning the start radius about the normal.
 */
#include "platform/geomodel/CZKIMBoundArc.h"

#include <cmath>

#include "platform/geomodel/CZKIMComAlgorithm.h"
#include "platform/geomodel/CZKIMPlane.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

CZKIMBoundArc::CZKIMBoundArc(const CZKIMPosition& centre, const CZKIMPosition& start, double sweepAngle,
                             const CZKIMVector& normal)
    : m_centre(centre), m_start(start), m_normal(normal.normalise()), m_sweep(sweepAngle)
{
    if (m_sweep < 0.0) {
        m_sweep = -m_sweep;
        m_normal = -m_normal;
    }
    m_sweep = std::fmin(m_sweep, 2.0 * M_PI);
}

bool CZKIMBoundArc::FromBulge(const CZKIMPosition& start, const CZKIMPosition& end, double bulge,
                              const CZKIMVector& normal, CZKIMBoundArc& out)
{
    // The centre goes to a local first, so a failed CalCenter leaves out untouched. A bulge of 1
    // gives 4 * atan(1) = pi, a half circle; -1 gives -pi, which the constructor turns into pi
    // about the reversed normal.
    CZKIMPosition centre;
    if (!ALGORITHM::CZKIMComAlgorithm::CalCenter(start, end, normal, bulge, centre))
        return false;
    out = CZKIMBoundArc(centre, start, 4.0 * std::atan(bulge), normal);
    return true;
}

CZKIMBoundArc CZKIMBoundArc::FromAngles(const CZKIMPosition& centre, double radius, const CZKIMVector& normal,
                                        double startAngle, double endAngle)
{
    const CZKIMTransf frame = plane_to_world_transf(CZKIMPlane(centre, normal));
    const CZKIMPosition start =
        CZKIMPosition(radius * std::cos(startAngle), radius * std::sin(startAngle), 0.0) * frame;
    // fmod keeps the sign of the difference, so a non-positive result needs one more turn: 350 to
    // 10 degrees gives -340, then 20.
    double sweep = std::fmod(endAngle - startAngle, 2.0 * M_PI);
    if (sweep <= 0.0)
        sweep += 2.0 * M_PI;
    return CZKIMBoundArc(centre, start, sweep, normal);
}

CZKIMBoundArc* CZKIMBoundArc::cast(CZKIMCurve* curve)
{
    return (curve && curve->GetCurveType() == eZKIMBoundArc) ? static_cast<CZKIMBoundArc*>(curve) : nullptr;
}

const CZKIMBoundArc* CZKIMBoundArc::cast(const CZKIMCurve* curve)
{
    return (curve && curve->GetCurveType() == eZKIMBoundArc) ? static_cast<const CZKIMBoundArc*>(curve) : nullptr;
}

std::unique_ptr<CZKIMCurve> CZKIMBoundArc::Clone() const
{
    return std::make_unique<CZKIMBoundArc>(*this);
}

void CZKIMBoundArc::TransformBy(const CZKIMTransf& transf)
{
    // Both directions must be taken before the centre and start move. Their transformed cross
    // product gives the new normal, so a mirror flips it and the unchanged sweep still runs the
    // right way. If they collapse to a zero product, the old normal stays.
    const CZKIMVector radial = m_start - m_centre;
    const CZKIMVector tangent = m_normal * radial;
    const CZKIMVector movedRadial = radial * transf;
    const CZKIMVector movedTangent = tangent * transf;
    m_centre *= transf;
    m_start *= transf;
    const CZKIMVector movedNormal = (movedRadial * movedTangent).normalise();
    if (movedNormal != CZKIMVector())
        m_normal = movedNormal;
}

CZKIMPosition CZKIMBoundArc::GetEndPoint() const
{
    return GetPointAtAngle(m_sweep);
}

double CZKIMBoundArc::GetRadius() const
{
    return m_centre.DistToPt(m_start);
}

CZKIMPosition CZKIMBoundArc::GetPointAtAngle(double angle) const
{
    return m_centre + (m_start - m_centre) * rotate_transf(angle, m_normal);
}

bool CZKIMBoundArc::IsEmpty() const
{
    return m_sweep <= 0.0 || GetRadius() == 0.0 || m_normal == CZKIMVector();
}

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
