/*
 * Implements the vector arithmetic, in which * between two vectors is the cross product and % the
 * dot product. The angle and direction tests first bring their inputs to length 1 through
 * normalise(), which answers a zero vector when there is no usable direction, so callers check for
 * that value instead of an error.
 */
#include "platform/geomodel/CZKIMVector.h"

#include <cmath>
#include <tuple>

#include "platform/geomodel/CZKIMTransf.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

// The order in which translation units initialise their globals is not fixed, so a static object
// elsewhere cannot count on these values during its own construction.
const CZKIMVector CZKIMVector::XAxis(1.0, 0.0, 0.0);
const CZKIMVector CZKIMVector::YAxis(0.0, 1.0, 0.0);
const CZKIMVector CZKIMVector::ZAxis(0.0, 0.0, 1.0);

void CZKIMVector::SetXYZ(double x, double y, double z)
{
    m_x = x;
    m_y = y;
    m_z = z;
}

double CZKIMVector::len() const
{
    return std::sqrt(m_x * m_x + m_y * m_y + m_z * m_z);
}

bool CZKIMVector::Normalise()
{
    const double length = len();
    // A length that overflowed to infinity or became NaN is refused like zero, and the components
    // stay as they were.
    if (length == 0.0 || !std::isfinite(length))
        return false;
    m_x /= length;
    m_y /= length;
    m_z /= length;
    return true;
}

CZKIMVector CZKIMVector::normalise() const
{
    CZKIMVector copy(*this);
    // A refused vector may still hold infinities or NaN, so a fresh zero vector is returned
    // instead of the copy.
    if (!copy.Normalise())
        return CZKIMVector();
    return copy;
}

bool CZKIMVector::IsEqual(const CZKIMVector& other, double tol) const
{
    return (*this - other).len() <= tol;
}

double CZKIMVector::GetRotateAngle(const CZKIMVector& to, const CZKIMVector& axis) const
{
    const CZKIMVector n = axis.normalise();
    if (n == CZKIMVector())
        return 0.0;
    // Taking away the part along the axis leaves the projection onto the plane normal to it.
    const CZKIMVector from = *this - n * (*this % n);
    const CZKIMVector target = to - n * (to % n);
    if (from.len() == 0.0 || target.len() == 0.0)
        return 0.0;
    // The arguments are sine and cosine scaled by the same two lengths, so the projections need no
    // normalising. From X to -Y about Z this is atan2(-1, 0) = -pi/2, which the next step turns
    // into 3*pi/2.
    double angle = std::atan2((from * target) % n, from % target);
    if (angle < 0.0)
        angle += 2.0 * M_PI;
    return angle;
}

CZKIMVector& CZKIMVector::operator+=(const CZKIMVector& v)
{
    m_x += v.m_x;
    m_y += v.m_y;
    m_z += v.m_z;
    return *this;
}

CZKIMVector& CZKIMVector::operator-=(const CZKIMVector& v)
{
    m_x -= v.m_x;
    m_y -= v.m_y;
    m_z -= v.m_z;
    return *this;
}

CZKIMVector& CZKIMVector::operator*=(double factor)
{
    m_x *= factor;
    m_y *= factor;
    m_z *= factor;
    return *this;
}

CZKIMVector& CZKIMVector::operator/=(double divisor)
{
    m_x /= divisor;
    m_y /= divisor;
    m_z /= divisor;
    return *this;
}

CZKIMVector& CZKIMVector::operator*=(const CZKIMTransf& transf)
{
    *this = transf.ApplyToVector(*this);
    return *this;
}

bool CZKIMVector::operator==(const CZKIMVector& v) const
{
    return m_x == v.m_x && m_y == v.m_y && m_z == v.m_z;
}

bool CZKIMVector::operator<(const CZKIMVector& v) const
{
    return std::tie(m_x, m_y, m_z) < std::tie(v.m_x, v.m_y, v.m_z);
}

CZKIMVector operator+(const CZKIMVector& a, const CZKIMVector& b)
{
    return CZKIMVector(a.GetX() + b.GetX(), a.GetY() + b.GetY(), a.GetZ() + b.GetZ());
}

CZKIMVector operator-(const CZKIMVector& a, const CZKIMVector& b)
{
    return CZKIMVector(a.GetX() - b.GetX(), a.GetY() - b.GetY(), a.GetZ() - b.GetZ());
}

CZKIMVector operator*(const CZKIMVector& v, double factor)
{
    return CZKIMVector(v.GetX() * factor, v.GetY() * factor, v.GetZ() * factor);
}

CZKIMVector operator*(double factor, const CZKIMVector& v)
{
    return v * factor;
}

CZKIMVector operator/(const CZKIMVector& v, double divisor)
{
    return CZKIMVector(v.GetX() / divisor, v.GetY() / divisor, v.GetZ() / divisor);
}

CZKIMVector operator*(const CZKIMVector& a, const CZKIMVector& b)
{
    // Right-handed: X * Y gives Z, and swapping the operands flips the sign.
    return CZKIMVector(a.GetY() * b.GetZ() - a.GetZ() * b.GetY(),
                       a.GetZ() * b.GetX() - a.GetX() * b.GetZ(),
                       a.GetX() * b.GetY() - a.GetY() * b.GetX());
}

double operator%(const CZKIMVector& a, const CZKIMVector& b)
{
    return a.GetX() * b.GetX() + a.GetY() * b.GetY() + a.GetZ() * b.GetZ();
}

bool parallel(const CZKIMVector& a, const CZKIMVector& b, double tol)
{
    // The sine has no sign here, so opposite directions count as parallel too.
    return (a.normalise() * b.normalise()).len() <= tol;
}

bool perpendicular(const CZKIMVector& a, const CZKIMVector& b, double tol)
{
    return std::fabs(a.normalise() % b.normalise()) <= tol;
}

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
