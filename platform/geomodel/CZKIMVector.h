#pragma once

namespace ZKIM {
namespace GeometryPrimitiveResource {

class CZKIMTransf;

// A 3D vector of doubles. Angles are in radians.
class CZKIMVector
{
public:
    CZKIMVector() = default;
    CZKIMVector(double x, double y, double z) : m_x(x), m_y(y), m_z(z) {}

    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    double GetZ() const { return m_z; }
    void SetX(double x) { m_x = x; }
    void SetY(double y) { m_y = y; }
    void SetZ(double z) { m_z = z; }
    void SetXYZ(double x, double y, double z);

    double len() const;
    // Scales to length 1 in place; a zero vector stays zero and gives false.
    bool Normalise();
    // Copy of length 1; the zero vector for a zero vector.
    CZKIMVector normalise() const;

    // Euclidean distance of the two vectors within tol.
    bool IsEqual(const CZKIMVector& other, double tol) const;

    // Angle in [0, 2*pi) that turns this vector into `to`, counter-clockwise
    // about `axis` (both projected onto the plane normal to the axis). 0 when
    // either projection or the axis is zero.
    double GetRotateAngle(const CZKIMVector& to, const CZKIMVector& axis) const;

    CZKIMVector operator-() const { return CZKIMVector(-m_x, -m_y, -m_z); }
    CZKIMVector& operator+=(const CZKIMVector& v);
    CZKIMVector& operator-=(const CZKIMVector& v);
    CZKIMVector& operator*=(double factor);
    CZKIMVector& operator/=(double divisor);
    // Direction change only: the transform's translation is not applied.
    CZKIMVector& operator*=(const CZKIMTransf& transf);

    // Exact comparisons; operator< is lexicographic on (x, y, z).
    bool operator==(const CZKIMVector& v) const;
    bool operator!=(const CZKIMVector& v) const { return !(*this == v); }
    bool operator<(const CZKIMVector& v) const;

    static const CZKIMVector XAxis;
    static const CZKIMVector YAxis;
    static const CZKIMVector ZAxis;

private:
    double m_x = 0.0;
    double m_y = 0.0;
    double m_z = 0.0;
};

CZKIMVector operator+(const CZKIMVector& a, const CZKIMVector& b);
CZKIMVector operator-(const CZKIMVector& a, const CZKIMVector& b);
CZKIMVector operator*(const CZKIMVector& v, double factor);
CZKIMVector operator*(double factor, const CZKIMVector& v);
CZKIMVector operator/(const CZKIMVector& v, double divisor);
// Cross product.
CZKIMVector operator*(const CZKIMVector& a, const CZKIMVector& b);
// Dot product.
double operator%(const CZKIMVector& a, const CZKIMVector& b);

// Direction tests within tol (sine resp. cosine of the angle between the two).
// A zero vector counts as parallel and perpendicular to every vector.
bool parallel(const CZKIMVector& a, const CZKIMVector& b, double tol);
bool perpendicular(const CZKIMVector& a, const CZKIMVector& b, double tol);

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
