/*
 * Keeps a plane as a point and a normal and answers distance, projection and transform questions
 * from the two. Writes to the normal go through SetNormal, so dot products with it read directly
 * as lengths. A zero normal marks the plane invalid: GetDistance then gives 0 and the
 * perpendicular projection returns the point itself.
 */
#include "platform/geomodel/CZKIMPlane.h"

#include <cmath>

#include "platform/geomodel/detail/TransfColumns.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

CZKIMPlane::CZKIMPlane(const CZKIMPosition& position, const CZKIMVector& normal) : m_position(position)
{
    SetNormal(normal);
}

void CZKIMPlane::SetNormal(const CZKIMVector& normal)
{
    m_normal = normal.normalise();
}

bool CZKIMPlane::IsValid() const
{
    return m_normal != CZKIMVector();
}

double CZKIMPlane::GetDistance(const CZKIMPosition& p) const
{
    return (p - m_position) % m_normal;
}

CZKIMPosition CZKIMPlane::GetProjPoint(const CZKIMPosition& p) const
{
    return p - m_normal * GetDistance(p);
}

bool CZKIMPlane::GetProjPoint(const CZKIMPosition& p, const CZKIMVector& direction, CZKIMPosition& out) const
{
    const double along = direction % m_normal;
    const double length = direction.len();
    // The normal has length 1, so along / length is the cosine between line and normal, and the
    // limit does not depend on how long direction is.
    if (!IsValid() || length == 0.0 || std::fabs(along) <= 1e-12 * length)
        return false;
    // With the XY plane, p at z = 3 and direction (0, 0, 2), along is 2 and the step is -1.5,
    // which lands on z = 0.
    out = p + direction * (-GetDistance(p) / along);
    return true;
}

void CZKIMPlane::TransformBy(const CZKIMTransf& transf)
{
    // Carry two in-plane directions along so that non-uniform scales keep the
    // normal at right angles to the moved plane.
    const CZKIMTransf frame = plane_to_world_transf(*this);
    const CZKIMVector xAxis = CZKIMVector::XAxis * frame * transf;
    const CZKIMVector yAxis = CZKIMVector::YAxis * frame * transf;
    m_position *= transf;
    // An invalid plane yields a translation-only frame whose axes cross to a non-zero vector, so
    // without this test the transform would turn it into a valid plane.
    if (IsValid())
        SetNormal(xAxis * yAxis);
}

CZKIMTransf plane_to_world_transf(const CZKIMPlane& plane)
{
    const CZKIMVector n = plane.GetNormal();
    if (n == CZKIMVector())
        return translate_transf(plane.GetPosition().AsVector());
    constexpr double nearAxis = 1.0 / 64.0;
    // Crossing with a reference nearly parallel to n would leave almost no length to normalise.
    // For n = (0, 0, 1) the reference is Y, giving x = (1, 0, 0) and y = (0, 1, 0).
    const CZKIMVector reference =
        (std::fabs(n.GetX()) < nearAxis && std::fabs(n.GetY()) < nearAxis) ? CZKIMVector::YAxis : CZKIMVector::ZAxis;
    const CZKIMVector xAxis = (reference * n).normalise();
    const CZKIMVector yAxis = n * xAxis;
    return detail::transfFromColumns(xAxis, yAxis, n, plane.GetPosition().AsVector());
}

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
