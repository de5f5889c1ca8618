#pragma once

#include "platform/geomodel/CZKIMVector.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

class CZKIMTransf;

// A 3D point of doubles; (0, 0, 0) by default.
class CZKIMPosition
{
public:
    CZKIMPosition() = default;
    CZKIMPosition(double x, double y, double z) : m_x(x), m_y(y), m_z(z) {}

    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    double GetZ() const { return m_z; }
    void SetX(double x) { m_x = x; }
    void SetY(double y) { m_y = y; }
    void SetZ(double z) { m_z = z; }
    void SetXYZ(double x, double y, double z);

    // The vector from the origin to this point.
    CZKIMVector AsVector() const { return CZKIMVector(m_x, m_y, m_z); }
    double DistToPt(const CZKIMPosition& other) const;
    // Euclidean distance within tol.
    bool IsEqual(const CZKIMPosition& other, double tol) const;

    CZKIMPosition& operator+=(const CZKIMVector& v);
    CZKIMPosition& operator-=(const CZKIMVector& v);
    CZKIMPosition& operator*=(const CZKIMTransf& transf);

    // Exact comparisons; operator< is lexicographic on (x, y, z), a strict weak
    // order for map and set keys.
    bool operator==(const CZKIMPosition& p) const;
    bool operator!=(const CZKIMPosition& p) const { return !(*this == p); }
    bool operator<(const CZKIMPosition& p) const;

    static const CZKIMPosition OriginPt;

private:
    double m_x = 0.0;
    double m_y = 0.0;
    double m_z = 0.0;
};

// The vector from b to a.
CZKIMVector operator-(const CZKIMPosition& a, const CZKIMPosition& b);
CZKIMPosition operator+(const CZKIMPosition& p, const CZKIMVector& v);
CZKIMPosition operator+(const CZKIMVector& v, const CZKIMPosition& p);
CZKIMPosition operator-(const CZKIMPosition& p, const CZKIMVector& v);

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
