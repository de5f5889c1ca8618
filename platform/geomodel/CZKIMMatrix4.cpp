/*
 * Builds, combines and splits 4 x 4 matrices for placing, viewing and projecting points. The
 * builders start from the identity and overwrite just the elements that differ, so degenerate
 * input can return that identity early. Affine transforms enter through the CZKIMTransf
 * constructor and leave through ToTransf, while Decompose reads the transform's columns directly.
 * Between CZKIMVector values, * is the cross product and % the dot product.
 */
#include "platform/geomodel/CZKIMMatrix4.h"

#include <cmath>

namespace ZKIM {
namespace GeometryPrimitiveResource {

CZKIMMatrix4::CZKIMMatrix4()
{
    // Writes the diagonal alone; the zeros elsewhere come from the default CZKIMVector4.
    for (int i = 0; i < 4; ++i)
        m_rows[i][i] = 1.0;
}

CZKIMMatrix4::CZKIMMatrix4(const CZKIMTransf& transf) : CZKIMMatrix4()
{
    // The delegated constructor has already set the bottom row to 0 0 0 1, which an affine
    // transform needs.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m_rows[r][c] = transf.At(r, c);
}

std::array<double, 16> CZKIMMatrix4::GetData() const
{
    // Translation lands at indices 3, 7 and 11; call Transpose first for a consumer that reads
    // column after column.
    std::array<double, 16> values{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            values[r * 4 + c] = m_rows[r][c];
    return values;
}

CZKIMMatrix4 CZKIMMatrix4::Transpose() const
{
    CZKIMMatrix4 result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result[r][c] = m_rows[c][r];
    return result;
}

CZKIMMatrix4 CZKIMMatrix4::Inverse() const
{
    // Gauss-Jordan elimination with partial pivoting on [M | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m_rows[r][c];
            a[r][c + 4] = (r == c) ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // Taking the largest remaining entry limits rounding error and still finds a divisor when
        // the diagonal entry is 0 but a lower row has a value.
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        // Singular means a pivot of exactly zero; a nearly singular matrix goes through and may
        // give very large elements.
        if (a[pivot][col] == 0.0 || !std::isfinite(a[pivot][col]))
            return CZKIMMatrix4();
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        const double scale = a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] /= scale;
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0)
                continue;
            // Copied first, because the loop below overwrites a[r][col] when c reaches col.
            const double factor = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= factor * a[col][c];
        }
    }
    CZKIMMatrix4 result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result[r][c] = a[r][c + 4];
    return result;
}

CZKIMTransf CZKIMMatrix4::ToTransf() const
{
    TSMatrixData data;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            data[r][c] = m_rows[r][c];
    CZKIMTransf transf;
    transf.SetCADMatrixData(data);
    return transf;
}

CZKIMTransf CZKIMMatrix4::ToTransf(const CZKIMMatrix4& matrix)
{
    return matrix.ToTransf();
}

CZKIMMatrix4 CZKIMMatrix4::Cast(const CZKIMTransf& transf)
{
    return CZKIMMatrix4(transf);
}

bool CZKIMMatrix4::Decompose(const CZKIMTransf& transf, CZKIMMatrix4& rotation, CZKIMVector& scale)
{
    // Both outputs are set before the zero-scale check, so a false return leaves them defined.
    rotation = CZKIMMatrix4();
    scale = CZKIMVector();
    CZKIMVector columns[3];
    // Rotation x scale multiplies each rotation column by its own factor, so the column lengths
    // are the scales.
    for (int c = 0; c < 3; ++c)
        columns[c] = CZKIMVector(transf.At(0, c), transf.At(1, c), transf.At(2, c));
    double factors[3] = {columns[0].len(), columns[1].len(), columns[2].len()};
    if (factors[0] == 0.0 || factors[1] == 0.0 || factors[2] == 0.0)
        return false;
    // A negative triple product means a mirror. For diag(1, 1, -1) the factors become (-1, 1, 1)
    // and the rotation diag(-1, 1, -1), a half turn about y.
    if ((columns[0] * columns[1]) % columns[2] < 0.0)
        factors[0] = -factors[0];
    for (int c = 0; c < 3; ++c) {
        const CZKIMVector axis = columns[c] / factors[c];
        rotation[0][c] = axis.GetX();
        rotation[1][c] = axis.GetY();
        rotation[2][c] = axis.GetZ();
    }
    scale = CZKIMVector(factors[0], factors[1], factors[2]);
    return true;
}

bool CZKIMMatrix4::Decompose(const CZKIMTransf& transf, SZKIMQuaternion& rotation, CZKIMVector& scale)
{
    rotation = SZKIMQuaternion();
    CZKIMMatrix4 r;
    // The matrix overload fills scale on success and on failure.
    if (!Decompose(transf, r, scale))
        return false;
    // Shepperd's method: divide by the largest of the four candidates.
    const double trace = r[0][0] + r[1][1] + r[2][2];
    SZKIMQuaternion q;
    // In each branch s is four times the component taken as 0.25 * s, which keeps the divisor away
    // from zero. A quarter turn about z has trace 1, s = 2.83, and w = z = 0.707.
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q.w = 0.25 * s;
        q.x = (r[2][1] - r[1][2]) / s;
        q.y = (r[0][2] - r[2][0]) / s;
        q.z = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        // A half turn about x, diag(1, -1, -1), has trace -1 and comes here: s = 4, x = 1 and the
        // rest 0.
        const double s = std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]) * 2.0;
        q.w = (r[2][1] - r[1][2]) / s;
        q.x = 0.25 * s;
        q.y = (r[0][1] + r[1][0]) / s;
        q.z = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] > r[2][2]) {
        const double s = std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]) * 2.0;
        q.w = (r[0][2] - r[2][0]) / s;
        q.x = (r[0][1] + r[1][0]) / s;
        q.y = 0.25 * s;
        q.z = (r[1][2] + r[2][1]) / s;
    } else {
        const double s = std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]) * 2.0;
        q.w = (r[1][0] - r[0][1]) / s;
        q.x = (r[0][2] + r[2][0]) / s;
        q.y = (r[1][2] + r[2][1]) / s;
        q.z = 0.25 * s;
    }
    // Removes the rounding error left in the length, so the result is a unit quaternion.
    const double norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    rotation = {q.x / norm, q.y / norm, q.z / norm, q.w / norm};
    return true;
}

CZKIMMatrix4 CZKIMMatrix4::Scale(const CZKIMVector& factors)
{
    CZKIMMatrix4 result;
    result[0][0] = factors.GetX();
    result[1][1] = factors.GetY();
    result[2][2] = factors.GetZ();
    return result;
}

CZKIMMatrix4 CZKIMMatrix4::LookAtMatrix(const CZKIMVector& eye, const CZKIMVector& direction, const CZKIMVector& up)
{
    const CZKIMVector f = direction.normalise();
    const CZKIMVector s = (f * up).normalise();
    if (f == CZKIMVector() || s == CZKIMVector())
        return CZKIMMatrix4();
    // s and f are perpendicular unit vectors, so u is one too, even when up was not perpendicular
    // to the direction.
    const CZKIMVector u = s * f;
    CZKIMMatrix4 result;
    const CZKIMVector rows[3] = {s, u, -f};
    for (int r = 0; r < 3; ++r) {
        result[r][0] = rows[r].GetX();
        result[r][1] = rows[r].GetY();
        result[r][2] = rows[r].GetZ();
        // Moves the eye to the origin. With the eye at (0, 0, 5) looking along -z, the last row
        // gives -5, so the world origin lands at z = -5.
        result[r][3] = -(rows[r] % eye);
    }
    return result;
}

CZKIMMatrix4 CZKIMMatrix4::LookAtMatrix(const CZKIMPosition& eye, const CZKIMVector& direction, const CZKIMVector& up)
{
    return LookAtMatrix(eye.AsVector(), direction, up);
}

CZKIMMatrix4 CZKIMMatrix4::OrthoMatrix(double left, double right, double bottom, double top, double zNear, double zFar)
{
    if (right == left || top == bottom || zFar == zNear)
        return CZKIMMatrix4();
    CZKIMMatrix4 result;
    // Maps each range onto [-1, 1]. For left 0 and right 10 the scale is 0.2 and the offset -1, so
    // x = 10 gives 1.
    result[0][0] = 2.0 / (right - left);
    result[1][1] = 2.0 / (top - bottom);
    result[2][2] = -2.0 / (zFar - zNear);
    result[0][3] = -(right + left) / (right - left);
    result[1][3] = -(top + bottom) / (top - bottom);
    result[2][3] = -(zFar + zNear) / (zFar - zNear);
    return result;
}

CZKIMMatrix4 CZKIMMatrix4::PerspectiveMatrix(double fovY, double aspect, double zNear, double zFar)
{
    const double tanHalf = std::tan(fovY / 2.0);
    // The finite test also catches a field of view that is NaN or infinite.
    if (aspect == 0.0 || tanHalf == 0.0 || zFar == zNear || !std::isfinite(tanHalf))
        return CZKIMMatrix4();
    CZKIMMatrix4 result;
    result[0][0] = 1.0 / (aspect * tanHalf);
    result[1][1] = 1.0 / tanHalf;
    // With near 1 and far 3 these are -2 and -3: z = -1 gives -1 with w = 1, and z = -3 gives 3
    // with w = 3, so depth runs from -1 to 1 after the divide.
    result[2][2] = -(zFar + zNear) / (zFar - zNear);
    result[2][3] = -2.0 * zFar * zNear / (zFar - zNear);
    result[3][2] = -1.0;
    // The identity's 1 must go, so that w is exactly -z.
    result[3][3] = 0.0;
    return result;
}

bool CZKIMMatrix4::operator==(const CZKIMMatrix4& other) const
{
    for (int r = 0; r < 4; ++r)
        if (m_rows[r] != other.m_rows[r])
            return false;
    return true;
}

CZKIMMatrix4 operator*(const CZKIMMatrix4& a, const CZKIMMatrix4& b)
{
    // In a * b, b acts on a column point first.
    CZKIMMatrix4 result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[r][k] * b[k][c];
            result[r][c] = sum;
        }
    return result;
}

CZKIMVector4 operator*(const CZKIMMatrix4& m, const CZKIMVector4& v)
{
    // There is no division by w here; after a perspective matrix the caller has to do it.
    CZKIMVector4 result;
    for (int r = 0; r < 4; ++r)
        result[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2] + m[r][3] * v[3];
    return result;
}

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
