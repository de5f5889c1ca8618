/*
 * Builds the transforms that take drawing coordinates to world space and converts them for the
 * element classes. In a product the left factor acts first, so an insert reads from the block's
 * own space on the left to the world on the right. The matrices are filled by row and column and
 * handed to the transform as CAD matrix data.
 */
#include "platform/dwgworks/detail/Placement.h"

#include <cmath>

#include "platform/dwgworks/detail/JsonFields.h"

namespace DwgWorks::detail {
namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKIM::GeometryPrimitiveResource::TSMatrixData;

CZKIMVector cross(const CZKIMVector& a, const CZKIMVector& b)
{
    return {a.GetY() * b.GetZ() - a.GetZ() * b.GetY(), a.GetZ() * b.GetX() - a.GetX() * b.GetZ(),
            a.GetX() * b.GetY() - a.GetY() * b.GetX()};
}

}  // namespace

CZKIMTransf ocsToWorld(const Point3& extrusion)
{
    CZKIMVector normal(extrusion.x, extrusion.y, extrusion.z);
    if (!normal.Normalise()) return CZKIMTransf();
    // The rule below would give the identity here too: x = (0, 1, 0) x (0, 0, 1) = (1, 0, 0) and y
    // = (0, 1, 0).
    if (normal.GetX() == 0 && normal.GetY() == 0 && normal.GetZ() > 0) return CZKIMTransf();
    // The arbitrary-axis rule: near the z axis the x axis comes from world y.
    constexpr double limit = 1.0 / 64;
    // The pole is never parallel to the normal, so the cross product below is not zero. For (0, 0,
    // -1) the pole is world y, x becomes (-1, 0, 0) and y stays (0, 1, 0): the point (10, 5, 0)
    // lands on (-10, 5, 0).
    const CZKIMVector pole = std::fabs(normal.GetX()) < limit && std::fabs(normal.GetY()) < limit
                                 ? CZKIMVector(0, 1, 0)
                                 : CZKIMVector(0, 0, 1);
    const CZKIMVector xAxis = cross(pole, normal).normalise();
    const CZKIMVector yAxis = cross(normal, xAxis).normalise();
    TSMatrixData data;
    const CZKIMVector axes[3] = {xAxis, yAxis, normal};
    // The axes are the columns, so that (1, 0, 0) maps to xAxis.
    for (int c = 0; c < 3; ++c) {
        data[0][c] = axes[c].GetX();
        data[1][c] = axes[c].GetY();
        data[2][c] = axes[c].GetZ();
    }
    CZKIMTransf transform;
    transform.SetCADMatrixData(data);
    return transform;
}

CZKIMTransf scaleTransform(double x, double y, double z)
{
    TSMatrixData data;
    data[0][0] = x;
    data[1][1] = y;
    data[2][2] = z;
    CZKIMTransf transform;
    transform.SetCADMatrixData(data);
    return transform;
}

CZKIMTransf insertTransform(const Point3& base, const Point3& scale, double rotation, double cellX, double cellY,
                            const Point3& insertionPoint, const Point3& extrusion)
{
    using ZKIM::GeometryPrimitiveResource::rotate_transf;
    using ZKIM::GeometryPrimitiveResource::translate_transf;
    // The base goes to the origin first, so that scale and rotation act about it. The cell offset
    // follows the scale and precedes the rotation: it is not scaled but turns with the insert.
    // With base (1, 0, 0), scale 2, a half turn and insertion point (10, 0, 0), the point (3, 0,
    // 0) goes to 2, 4, -4 and then 6 on x.
    return translate_transf(CZKIMVector(-base.x, -base.y, -base.z)) * scaleTransform(scale.x, scale.y, scale.z) *
           translate_transf(CZKIMVector(cellX, cellY, 0)) * rotate_transf(rotation, CZKIMVector(0, 0, 1)) *
           translate_transf(CZKIMVector(insertionPoint.x, insertionPoint.y, insertionPoint.z)) *
           ocsToWorld(extrusion);
}

CZKIMTransf rowsTransform(const Json& twelve)
{
    TSMatrixData data;
    // Anything but an array of exactly 12 leaves the matrix as constructed. Otherwise element 7
    // goes to row 1, column 3, and an element that is no number counts as 0.
    if (twelve.is_array() && twelve.size() == 12) {
        for (std::size_t i = 0; i < 12; ++i) {
            const Json& value = twelve[i];
            data[i / 4][i % 4] = value.is_number() ? value.get<double>() : 0.0;
        }
    }
    CZKIMTransf transform;
    transform.SetCADMatrixData(data);
    return transform;
}

DwgMatrix toDwgMatrix(const CZKIMTransf& transform)
{
    return transform.GetMatrixData();
}

Point3 apply(const CZKIMTransf& transform, const Point3& point)
{
    const CZKIMPosition result = transform.Apply(CZKIMPosition(point.x, point.y, point.z));
    return {result.GetX(), result.GetY(), result.GetZ()};
}

}  // namespace DwgWorks::detail
