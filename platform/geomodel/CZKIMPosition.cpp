/*
 * Implements point arithmetic in which points and vectors stay distinct: subtracting two points
 * gives a vector, and adding a vector to a point gives a point. The binary operators work on a
 * copy through the compound ones, and transforms are delegated to CZKIMTransf::Apply.
 */
#include "platform/geomodel/CZKIMPosition.h"

#include <tuple>

#include "platform/geomodel/CZKIMTransf.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

// Initialisers of static objects in other source files should not rely on this value, since the
// order across files is not fixed.
const CZKIMPosition CZKIMPosition::OriginPt(0.0, 0.0, 0.0);

void CZKIMPosition::SetXYZ(double x, double y, double z)
{
    m_x = x;
    m_y = y;
    m_z = z;
}

double CZKIMPosition::DistToPt(const CZKIMPosition& other) const
{
    return (*this - other).len();
}

// The limit itself counts as equal. Unlike operator==, this is not transitive, so it cannot stand
// in for a key comparison.
bool CZKIMPosition::IsEqual(const CZKIMPosition& other, double tol) const
{
    return DistToPt(other) <= tol;
}

CZKIMPosition& CZKIMPosition::operator+=(const CZKIMVector& v)
{
    m_x += v.GetX();
    m_y += v.GetY();
    m_z += v.GetZ();
    return *this;
}

CZKIMPosition& CZKIMPosition::operator-=(const CZKIMVector& v)
{
    m_x -= v.GetX();
    m_y -= v.GetY();
    m_z -= v.GetZ();
    return *this;
}

CZKIMPosition& CZKIMPosition::operator*=(const CZKIMTransf& transf)
{
    *this = transf.Apply(*this);
    return *this;
}

bool CZKIMPosition::operator==(const CZKIMPosition& p) const
{
    return m_x == p.m_x && m_y == p.m_y && m_z == p.m_z;
}

bool CZKIMPosition::operator<(const CZKIMPosition& p) const
{
    // Exact, so points that IsEqual accepts can still be separate keys.
    return std::tie(m_x, m_y, m_z) < std::tie(p.m_x, p.m_y, p.m_z);
}

CZKIMVector operator-(const CZKIMPosition& a, const CZKIMPosition& b)
{
    return CZKIMVector(a.GetX() - b.GetX(), a.GetY() - b.GetY(), a.GetZ() - b.GetZ());
}

CZKIMPosition operator+(const CZKIMPosition& p, const CZKIMVector& v)
{
    CZKIMPosition result(p);
    result += v;
    return result;
}

CZKIMPosition operator+(const CZKIMVector& v, const CZKIMPosition& p)
{
    return p + v;
}

CZKIMPosition operator-(const CZKIMPosition& p, const CZKIMVector& v)
{
    CZKIMPosition result(p);
    result -= v;
    return result;
}

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
