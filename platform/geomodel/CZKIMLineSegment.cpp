/*
 * Implements a straight segment between two stored end points. Its parameter is a distance from
 * the begin point in length units, not a fraction from 0 to 1. IsPtOnCurve relies on this pair:
 * GetParamOfPt projects a point and GetPtAtParam turns the result back into a position.
 */
#include "platform/geomodel/CZKIMLineSegment.h"

#include <algorithm>

#include "platform/geomodel/CZKIMTransf.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

CZKIMLineSegment* CZKIMLineSegment::cast(CZKIMCurve* curve)
{
    return (curve && curve->GetCurveType() == eZKIMLineSegment) ? static_cast<CZKIMLineSegment*>(curve) : nullptr;
}

const CZKIMLineSegment* CZKIMLineSegment::cast(const CZKIMCurve* curve)
{
    return (curve && curve->GetCurveType() == eZKIMLineSegment) ? static_cast<const CZKIMLineSegment*>(curve) : nullptr;
}

std::unique_ptr<CZKIMCurve> CZKIMLineSegment::Clone() const
{
    return std::make_unique<CZKIMLineSegment>(*this);
}

void CZKIMLineSegment::TransformBy(const CZKIMTransf& transf)
{
    m_begin *= transf;
    m_end *= transf;
}

CZKIMPosition CZKIMLineSegment::getMidPt() const
{
    return m_begin + (m_end - m_begin) * 0.5;
}

double CZKIMLineSegment::GetLength() const
{
    return m_begin.DistToPt(m_end);
}

bool CZKIMLineSegment::IsPtOnCurve(const CZKIMPosition& p, double tol) const
{
    double param = 0.0;
    // Without a length there is no direction to project on, so the segment is tested as a single
    // point.
    if (!GetParamOfPt(p, param))
        return p.DistToPt(m_begin) <= tol;
    return GetPtAtParam(param).DistToPt(p) <= tol;
}

bool CZKIMLineSegment::GetParamOfPt(const CZKIMPosition& p, double& param) const
{
    const double length = GetLength();
    if (length == 0.0)
        return false;
    const CZKIMVector direction = (m_end - m_begin) / length;
    // Clamped to the segment: with length 10, a point projecting to 12 gives 10. On failure param
    // is not written.
    param = std::clamp((p - m_begin) % direction, 0.0, length);
    return true;
}

CZKIMPosition CZKIMLineSegment::GetPtAtParam(double param) const
{
    const double length = GetLength();
    if (length == 0.0)
        return m_begin;
    // The parameter is not clamped here, so values below 0 or above the length give points beyond
    // the ends.
    return m_begin + (m_end - m_begin) * (param / length);
}

bool CZKIMLineSegment::operator==(const CZKIMLineSegment& other) const
{
    // Direction counts: the same segment with its ends swapped compares as different.
    return m_begin == other.m_begin && m_end == other.m_end;
}

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
