/*
 * Extends a point list with one bulge per point and a unit normal that gives the bulges their
 * turning sense. AddPoint and the two protected hooks change the bulge list in step with the
 * points, so that index i means the same vertex in both. GetCurveByIndex combines points, bulge
 * and normal into a separate arc or segment.
 */
#include "platform/geomodel/CZKIMPolyline.h"

#include <cmath>

#include "platform/geomodel/CZKIMBoundArc.h"
#include "platform/geomodel/CZKIMPlane.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

namespace {
// Bulges this small give arcs indistinguishable from their chords.
constexpr double straightBulge = 1e-9;
}  // namespace

CZKIMPolyline::CZKIMPolyline(const std::vector<CZKIMPosition>& points, bool closed)
{
    SetPointVec(points);
    SetClosedFlag(closed);
}

CZKIMPolyline* CZKIMPolyline::cast(CZKIMCurve* curve)
{
    // The type tag is checked before the static_cast; a null pointer or another curve type gives
    // null.
    return (curve && curve->GetCurveType() == eZKIMPolyline) ? static_cast<CZKIMPolyline*>(curve) : nullptr;
}

const CZKIMPolyline* CZKIMPolyline::cast(const CZKIMCurve* curve)
{
    return (curve && curve->GetCurveType() == eZKIMPolyline) ? static_cast<const CZKIMPolyline*>(curve) : nullptr;
}

std::unique_ptr<CZKIMCurve> CZKIMPolyline::Clone() const
{
    return std::make_unique<CZKIMPolyline>(*this);
}

void CZKIMPolyline::TransformBy(const CZKIMTransf& transf)
{
    // The frame is needed only for two directions in the plane, so the origin will do as its
    // point. Mirroring x sends X to -X and leaves Y, so a +z normal becomes -z.
    const CZKIMTransf frame = plane_to_world_transf(CZKIMPlane(CZKIMPosition::OriginPt, m_normal));
    const CZKIMVector movedNormal = ((CZKIMVector::XAxis * frame * transf) * (CZKIMVector::YAxis * frame * transf));
    PointListCurve::TransformBy(transf);
    // If the transform flattens the plane, the cross product is zero and SetNormal keeps the old
    // normal.
    SetNormal(movedNormal);
}

void CZKIMPolyline::AddPoint(const CZKIMPosition& p, double bulge)
{
    appendPoint(p);
    m_bulges.push_back(bulge);
}

bool CZKIMPolyline::SetBulgeAt(int index, double bulge)
{
    if (index < 0 || index >= static_cast<int>(m_bulges.size()))
        return false;
    m_bulges[index] = bulge;
    return true;
}

double CZKIMPolyline::GetBulgeAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_bulges.size()))
        return 0.0;
    return m_bulges[index];
}

void CZKIMPolyline::SetNormal(const CZKIMVector& normal)
{
    const CZKIMVector unit = normal.normalise();
    if (unit != CZKIMVector())
        m_normal = unit;
}

std::unique_ptr<CZKIMCurve> CZKIMPolyline::GetCurveByIndex(int index) const
{
    CZKIMLineSegment segment;
    if (!GetSegByIndex(index, segment))
        return nullptr;
    const double bulge = GetBulgeAt(index);
    CZKIMBoundArc arc;
    // When FromBulge reports failure the span falls back to its chord rather than to null.
    if (std::fabs(bulge) > straightBulge &&
        CZKIMBoundArc::FromBulge(segment.GetBeginPoint(), segment.GetEndPoint(), bulge, m_normal, arc))
        return std::make_unique<CZKIMBoundArc>(arc);
    return std::make_unique<CZKIMLineSegment>(segment);
}

void CZKIMPolyline::onPointsReplaced(std::size_t count)
{
    // Replacing the points makes every span straight; earlier bulges are not carried over.
    m_bulges.assign(count, 0.0);
}

void CZKIMPolyline::onPointRemoved(std::size_t index)
{
    // The index must refer to an existing entry, because erasing at end() is undefined.
    m_bulges.erase(m_bulges.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
