#pragma once

#include <array>
#include <cstdint>

#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMVector.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

// The CAD matrix data of a transform: 4 x 4 doubles, D[row][column], row-major.
// Points are columns: p' = D * (x, y, z, 1); the translation is column 3 and
// row 3 is (0, 0, 0, 1).
struct TSMatrixData
{
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    double* operator[](int row) { return m[row]; }
    const double* operator[](int row) const { return m[row]; }
    // The 16 values row after row.
    double* data() { return &m[0][0]; }
    const double* data() const { return &m[0][0]; }
};

// An affine transform, the identity by default. The product a * b applies a
// first and then b.
class CZKIMTransf
{
public:
    // Version of the serial form that WriteSerial writes.
    static constexpr std::uint32_t SerialVersion = 1;

    CZKIMTransf() = default;

    // True for the exact identity.
    bool identity() const;
    // The inverse; the identity when the transform is singular.
    CZKIMTransf inverse() const;
    CZKIMVector translation() const;

    TSMatrixData GetCADMatrixData() const;
    // Takes rows 0 to 2; row 3 is ignored.
    void SetCADMatrixData(const TSMatrixData& data);
    // 16 values row after row, as TSMatrixData::data().
    void SetCADMatrixData(const double* values16);
    // The 16 matrix elements in storage order (row after row, as the CAD data).
    std::array<double, 16> GetMatrixData() const;

    // Element of the 3 x 4 matrix (row 0..2, column 0..3).
    double At(int row, int column) const { return m_m[row][column]; }

    // Serial form version 1: the twelve doubles of rows 0 to 2, row after row.
    // The writer needs WriteDouble(double), the reader ReadDouble(double&).
    template <typename Writer>
    void WriteSerial(Writer& writer, std::uint32_t version = SerialVersion) const
    {
        if (version != SerialVersion)
            return;
        for (const auto& row : m_m)
            for (double value : row)
                writer.WriteDouble(value);
    }
    // False, leaving the transform unchanged, for a version other than 1.
    template <typename Reader>
    bool ReadSerial(Reader& reader, std::uint32_t version)
    {
        if (version != SerialVersion)
            return false;
        for (auto& row : m_m)
            for (double& value : row)
                reader.ReadDouble(value);
        return true;
    }

    // this = this * other: this first, then other.
    CZKIMTransf& operator*=(const CZKIMTransf& other);

    // Exact element-wise comparison.
    bool operator==(const CZKIMTransf& other) const;
    bool operator!=(const CZKIMTransf& other) const { return !(*this == other); }

    CZKIMPosition Apply(const CZKIMPosition& p) const;
    CZKIMVector ApplyToVector(const CZKIMVector& v) const;

private:
    double m_m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

// a first, then b.
CZKIMTransf operator*(const CZKIMTransf& a, const CZKIMTransf& b);
CZKIMPosition operator*(const CZKIMPosition& p, const CZKIMTransf& t);
// Direction only: no translation.
CZKIMVector operator*(const CZKIMVector& v, const CZKIMTransf& t);

CZKIMTransf translate_transf(const CZKIMVector& offset);
// Uniform scale about the origin.
CZKIMTransf scale_transf(double factor);
// Rotation by angle (radians, counter-clockwise seen from the axis tip) about
// an axis through the origin; the identity for a zero axis.
CZKIMTransf rotate_transf(double angle, const CZKIMVector& axis);
// Mirror through the plane through the origin normal to the axis
// (reflect_transf(XAxis) negates x); the identity for a zero axis.
CZKIMTransf reflect_transf(const CZKIMVector& axis);
// The frame at origin with the given x axis and (orthogonalised) y axis, z = x * y:
// it maps local coordinates to world coordinates; its inverse maps world to local.
// The identity when the axes are zero or parallel.
CZKIMTransf coordinate_transf(const CZKIMPosition& origin, const CZKIMVector& xAxis, const CZKIMVector& yAxis);

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
