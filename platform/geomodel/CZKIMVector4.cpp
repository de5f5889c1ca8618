/*
 * Sets and compares four doubles; the first differing element settles operator<, so (1, 2, 9, 9)
 * comes before (1, 3, 0, 0), and a NaN element makes a vector unequal to itself.
 */
#include "platform/geomodel/CZKIMVector4.h"

#include <algorithm>

namespace ZKIM {
namespace GeometryPrimitiveResource {

void CZKIMVector4::Set(double x, double y, double z, double w)
{
    m_v[0] = x;
    m_v[1] = y;
    m_v[2] = z;
    m_v[3] = w;
}

bool CZKIMVector4::operator==(const CZKIMVector4& other) const
{
    return std::equal(m_v, m_v + 4, other.m_v);
}

bool CZKIMVector4::operator<(const CZKIMVector4& other) const
{
    return std::lexicographical_compare(m_v, m_v + 4, other.m_v, other.m_v + 4);
}

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
