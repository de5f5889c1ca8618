/*
 * Stores the points of a polyline and derives spans, box and transforms from them. Replacing,
 * removing or clearing points changes the list first and then calls a hook, so that a derived
 * curve can adjust its per-vertex data.
 */
#include "platform/geomodel/PointListCurve.h"

#include "platform/geomodel/CZKIMTransf.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

void PointListCurve::SetPointVec(const std::vector<CZKIMPosition>& points)
{
    m_points = points;
    onPointsReplaced(m_points.size());
}

CZKIMPosition PointListCurve::GetPointAt(int index) const
{
    if (index < 0 || index >= CountOfPoint())
        return CZKIMPosition();
    return m_points[index];
}

CZKIMPosition* PointListCurve::GetPointPtrAt(int index)
{
    if (index < 0 || index >= CountOfPoint())
        return nullptr;
    // The pointer is valid only until the list next grows, shrinks or is replaced.
    return &m_points[index];
}

bool PointListCurve::RemovePointByIndex(int index)
{
    if (index < 0 || index >= CountOfPoint())
        return false;
    m_points.erase(m_points.begin() + index);
    // The index is the point's position before the erase.
    onPointRemoved(static_cast<std::size_t>(index));
    return true;
}

void PointListCurve::Clearup()
{
    m_points.clear();
    onPointsReplaced(0);
}

int PointListCurve::CountOfSeg() const
{
    const int n = CountOfPoint();
    if (n < 2)
        return 0;
    // Two points in a closed list give two spans, there and back.
    return m_closed ? n : n - 1;
}

bool PointListCurve::GetSegByIndex(int index, CZKIMLineSegment& segment) const
{
    if (index < 0 || index >= CountOfSeg())
        return false;
    // The modulo serves the closing span: with 4 points, span 3 ends at (3 + 1) % 4 = 0.
    segment = CZKIMLineSegment(m_points[index], m_points[(index + 1) % m_points.size()]);
    return true;
}

CZKIMBoundingBox PointListCurve::GetBoundingBox() const
{
    CZKIMBoundingBox box;
    for (const CZKIMPosition& p : m_points)
        box.AddPosition(p);
    return box;
}

void PointListCurve::TransformBy(const CZKIMTransf& transf)
{
    for (CZKIMPosition& p : m_points)
        p *= transf;
}

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
