/*
 * Holds an affine transform as three rows of four values, with the translation in the last column,
 * and builds, combines, inverts and applies such transforms. Points are treated as columns inside,
 * yet the operators read left to right: p * a * b applies a first. The builder functions fill a
 * TSMatrixData or go through transfFromColumns, and both ways end in SetCADMatrixData. Unusable
 * input, such as a zero axis or a singular matrix, yields a default transform instead of an error.
 */
#include "platform/geomodel/CZKIMTransf.h"

#include <cmath>

#include "platform/geomodel/detail/TransfColumns.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

namespace detail {

// The columns are the images of the unit axes and offset is the image of the origin, so (1, 0, 0)
// maps to x + offset.
CZKIMTransf transfFromColumns(const CZKIMVector& x, const CZKIMVector& y, const CZKIMVector& z, const CZKIMVector& offset)
{
    TSMatrixData data;
    const CZKIMVector columns[4] = {x, y, z, offset};
    for (int c = 0; c < 4; ++c) {
        data[0][c] = columns[c].GetX();
        data[1][c] = columns[c].GetY();
        data[2][c] = columns[c].GetZ();
    }
    CZKIMTransf t;
    t.SetCADMatrixData(data);
    return t;
}

}  // namespace detail

using detail::transfFromColumns;

bool CZKIMTransf::identity() const
{
    // Exact comparison: a transform multiplied by its inverse may miss this through rounding.
    return *this == CZKIMTransf();
}

CZKIMTransf CZKIMTransf::inverse() const
{
    const auto& m = m_m;
    // Cofactors of the first row, used for the determinant and again as the first column of the
    // inverse.
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    // The caller gets no sign of this case other than the default transform itself.
    if (det == 0.0 || !std::isfinite(det))
        return CZKIMTransf();

    CZKIMTransf result;
    auto& r = result.m_m;
    r[0][0] = c00 / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = c01 / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = c02 / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    // Needs the 3x3 part finished first, since the new translation is the old one sent through it
    // and negated. For scale 2 with shift (6, 0, 0), the inverse has scale 0.5 and shift -3,
    // taking 8 back to 1.
    for (int i = 0; i < 3; ++i)
        r[i][3] = -(r[i][0] * m[0][3] + r[i][1] * m[1][3] + r[i][2] * m[2][3]);
    return result;
}

CZKIMVector CZKIMTransf::translation() const
{
    return CZKIMVector(m_m[0][3], m_m[1][3], m_m[2][3]);
}

TSMatrixData CZKIMTransf::GetCADMatrixData() const
{
    TSMatrixData data;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            data[r][c] = m_m[r][c];
    return data;
}

void CZKIMTransf::SetCADMatrixData(const TSMatrixData& data)
{
    SetCADMatrixData(data.data());
}

// Reads row by row, indices 0 to 11; the fourth row is ignored, so any perspective terms in it are
// lost.
void CZKIMTransf::SetCADMatrixData(const double* values16)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m_m[r][c] = values16[r * 4 + c];
}

std::array<double, 16> CZKIMTransf::GetMatrixData() const
{
    const TSMatrixData data = GetCADMatrixData();
    std::array<double, 16> values{};
    for (int i = 0; i < 16; ++i)
        values[i] = data.data()[i];
    return values;
}

// The product is complete before it is assigned, so multiplying a transform by itself works.
CZKIMTransf& CZKIMTransf::operator*=(const CZKIMTransf& other)
{
    *this = *this * other;
    return *this;
}

bool CZKIMTransf::operator==(const CZKIMTransf& other) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (m_m[r][c] != other.m_m[r][c])
                return false;
    return true;
}

CZKIMPosition CZKIMTransf::Apply(const CZKIMPosition& p) const
{
    const double v[3] = {p.GetX(), p.GetY(), p.GetZ()};
    double out[3];
    for (int r = 0; r < 3; ++r)
        out[r] = m_m[r][0] * v[0] + m_m[r][1] * v[1] + m_m[r][2] * v[2] + m_m[r][3];
    return CZKIMPosition(out[0], out[1], out[2]);
}

// Leaves out the translation, because a direction has no place: a shift by (5, 0, 0) moves the
// point (1, 0, 0) to (6, 0, 0) but keeps the vector. Lengths change under scaling, so unit vectors
// may need normalising afterwards.
CZKIMVector CZKIMTransf::ApplyToVector(const CZKIMVector& v) const
{
    const double in[3] = {v.GetX(), v.GetY(), v.GetZ()};
    double out[3];
    for (int r = 0; r < 3; ++r)
        out[r] = m_m[r][0] * in[0] + m_m[r][1] * in[1] + m_m[r][2] * in[2];
    return CZKIMVector(out[0], out[1], out[2]);
}

CZKIMTransf operator*(const CZKIMTransf& a, const CZKIMTransf& b)
{
    // Points are columns, so applying a first and then b is the matrix B * A.
    TSMatrixData result;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                sum += b.At(r, k) * a.At(k, c);
            // Stands for the unstored bottom row 0 0 0 1 of a. Shifting by (1, 0, 0) and then
            // scaling by 2 gives a translation of 2 * 1 + 0 = 2; the other order gives 1.
            if (c == 3)
                sum += b.At(r, 3);
            result[r][c] = sum;
        }
    }
    CZKIMTransf t;
    t.SetCADMatrixData(result);
    return t;
}

CZKIMPosition operator*(const CZKIMPosition& p, const CZKIMTransf& t)
{
    return t.Apply(p);
}

CZKIMVector operator*(const CZKIMVector& v, const CZKIMTransf& t)
{
    return t.ApplyToVector(v);
}

CZKIMTransf translate_transf(const CZKIMVector& offset)
{
    return transfFromColumns(CZKIMVector::XAxis, CZKIMVector::YAxis, CZKIMVector::ZAxis, offset);
}

CZKIMTransf scale_transf(double factor)
{
    return transfFromColumns(CZKIMVector(factor, 0, 0), CZKIMVector(0, factor, 0), CZKIMVector(0, 0, factor), CZKIMVector());
}

// The angle is in radians and the axis passes through the origin. A quarter turn about z has s =
// 1, which puts 1 in data[1][0] and takes X to Y.
CZKIMTransf rotate_transf(double angle, const CZKIMVector& axis)
{
    const CZKIMVector k = axis.normalise();
    if (k == CZKIMVector())
        return CZKIMTransf();
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    const double x = k.GetX();
    const double y = k.GetY();
    const double z = k.GetZ();
    // Rodrigues' rotation matrix, counter-clockwise about k.
    TSMatrixData data;
    data[0][0] = c + x * x * t;
    data[0][1] = x * y * t - z * s;
    data[0][2] = x * z * t + y * s;
    data[1][0] = y * x * t + z * s;
    data[1][1] = c + y * y * t;
    data[1][2] = y * z * t - x * s;
    data[2][0] = z * x * t - y * s;
    data[2][1] = z * y * t + x * s;
    data[2][2] = c + z * z * t;
    CZKIMTransf result;
    result.SetCADMatrixData(data);
    return result;
}

// The axis is the normal of the mirror plane, which passes through the origin. For (0, 0, 1) the
// diagonal becomes 1, 1, -1, so only z changes sign.
CZKIMTransf reflect_transf(const CZKIMVector& axis)
{
    const CZKIMVector n = axis.normalise();
    if (n == CZKIMVector())
        return CZKIMTransf();
    // p - 2 (p . n) n
    const double v[3] = {n.GetX(), n.GetY(), n.GetZ()};
    TSMatrixData data;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            data[r][c] = (r == c ? 1.0 : 0.0) - 2.0 * v[r] * v[c];
    CZKIMTransf result;
    result.SetCADMatrixData(data);
    return result;
}

CZKIMTransf coordinate_transf(const CZKIMPosition& origin, const CZKIMVector& xAxis, const CZKIMVector& yAxis)
{
    const CZKIMVector x = xAxis.normalise();
    // yAxis only tells on which side of x the plane extends; it need not be perpendicular. With
    // (2, 0, 0) and (1, 1, 0), x is (1, 0, 0), z is (0, 0, 1) and y is rebuilt as (0, 1, 0).
    // Parallel axes give a zero z and are refused below.
    const CZKIMVector z = (x * yAxis).normalise();
    if (x == CZKIMVector() || z == CZKIMVector())
        return CZKIMTransf();
    const CZKIMVector y = z * x;
    return transfFromColumns(x, y, z, origin.AsVector());
}

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
