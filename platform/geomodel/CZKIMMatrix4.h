#pragma once

#include <array>

#include "platform/geomodel/CZKIMTransf.h"
#include "platform/geomodel/CZKIMVector4.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

struct SZKIMQuaternion
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

// A 4 x 4 matrix of four CZKIMVector4 rows, element [row][column], the identity
// by default. Points are columns (p' = M * p), so translation sits in the last
// column and Cast(a * b) == Cast(b) * Cast(a). The projection matrices follow
// OpenGL: right-handed eye space looking down -z, clip z in [-w, w].
class CZKIMMatrix4
{
public:
    CZKIMMatrix4();
    explicit CZKIMMatrix4(const CZKIMTransf& transf);

    CZKIMVector4& operator[](int row) { return m_rows[row]; }
    const CZKIMVector4& operator[](int row) const { return m_rows[row]; }

    // The 16 elements row after row.
    std::array<double, 16> GetData() const;

    [[nodiscard]] CZKIMMatrix4 Transpose() const;
    // The inverse; the identity when the matrix is singular.
    [[nodiscard]] CZKIMMatrix4 Inverse() const;
    // The affine part (rows 0 to 2); the bottom row is dropped.
    CZKIMTransf ToTransf() const;
    static CZKIMTransf ToTransf(const CZKIMMatrix4& matrix);
    static CZKIMMatrix4 Cast(const CZKIMTransf& transf);

    // Splits the linear part of a transform into rotation x scale (scale
    // applied first). A mirroring transform gets a negative x scale. False,
    // with identity rotation and zero scale, when a scale is zero.
    static bool Decompose(const CZKIMTransf& transf, SZKIMQuaternion& rotation, CZKIMVector& scale);
    static bool Decompose(const CZKIMTransf& transf, CZKIMMatrix4& rotation, CZKIMVector& scale);

    static CZKIMMatrix4 Scale(const CZKIMVector& factors);
    // View matrix of an eye looking along direction; the identity when the
    // direction is zero or parallel to up.
    static CZKIMMatrix4 LookAtMatrix(const CZKIMVector& eye, const CZKIMVector& direction, const CZKIMVector& up);
    static CZKIMMatrix4 LookAtMatrix(const CZKIMPosition& eye, const CZKIMVector& direction, const CZKIMVector& up);
    // The identity for an empty range on any axis.
    static CZKIMMatrix4 OrthoMatrix(double left, double right, double bottom, double top, double zNear, double zFar);
    // Vertical field of view in radians; the identity for a zero aspect, a zero
    // field of view or near == far.
    static CZKIMMatrix4 PerspectiveMatrix(double fovY, double aspect, double zNear, double zFar);

    bool operator==(const CZKIMMatrix4& other) const;
    bool operator!=(const CZKIMMatrix4& other) const { return !(*this == other); }

private:
    CZKIMVector4 m_rows[4];
};

CZKIMMatrix4 operator*(const CZKIMMatrix4& a, const CZKIMMatrix4& b);
CZKIMVector4 operator*(const CZKIMMatrix4& m, const CZKIMVector4& v);

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
