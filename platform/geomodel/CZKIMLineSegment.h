#pragma once

#include "platform/geomodel/CZKIMCurve.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

class CZKIMLineSegment : public CZKIMCurve
{
public:
    CZKIMLineSegment() = default;
    CZKIMLineSegment(const CZKIMPosition& begin, const CZKIMPosition& end) : m_begin(begin), m_end(end) {}

    // The segment when curve is one, else null.
    static CZKIMLineSegment* cast(CZKIMCurve* curve);
    static const CZKIMLineSegment* cast(const CZKIMCurve* curve);

    EZKIMCurveType GetCurveType() const override { return eZKIMLineSegment; }
    std::unique_ptr<CZKIMCurve> Clone() const override;
    void TransformBy(const CZKIMTransf& transf) override;

    const CZKIMPosition& GetBeginPoint() const { return m_begin; }
    const CZKIMPosition& GetEndPoint() const { return m_end; }
    void SetBeginPoint(const CZKIMPosition& p) { m_begin = p; }
    void SetEndPoint(const CZKIMPosition& p) { m_end = p; }
    CZKIMPosition getMidPt() const;
    double GetLength() const;

    // True when p lies within tol of the segment (ends included).
    bool IsPtOnCurve(const CZKIMPosition& p, double tol) const;
    // Distance from the begin point of the foot of p on the segment's line,
    // clamped to [0, length]; false for a zero-length segment.
    bool GetParamOfPt(const CZKIMPosition& p, double& param) const;
    // Point at distance param from the begin point along the segment's line.
    CZKIMPosition GetPtAtParam(double param) const;

    bool operator==(const CZKIMLineSegment& other) const;
    bool operator!=(const CZKIMLineSegment& other) const { return !(*this == other); }

private:
    CZKIMPosition m_begin;
    CZKIMPosition m_end;
};

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
