#pragma once

#include <memory>
#include <vector>

#include "platform/geomodel/PointListCurve.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

// A planar polyline with a normal (+z by default) and a bulge per vertex for
// the span to the next vertex: bulge = tan(sweep / 4), counter-clockwise about
// the normal when positive, 0 for a straight span. tan(pi/8) gives a 90 degree arc.
class CZKIMPolyline : public PointListCurve
{
public:
    CZKIMPolyline() = default;
    explicit CZKIMPolyline(const std::vector<CZKIMPosition>& points, bool closed = false);

    static CZKIMPolyline* cast(CZKIMCurve* curve);
    static const CZKIMPolyline* cast(const CZKIMCurve* curve);

    EZKIMCurveType GetCurveType() const override { return eZKIMPolyline; }
    std::unique_ptr<CZKIMCurve> Clone() const override;
    // Moves the points and carries the normal along, so that every arc keeps
    // its shape (a mirror reverses the normal rather than the bulges).
    void TransformBy(const CZKIMTransf& transf) override;

    void AddPoint(const CZKIMPosition& p, double bulge = 0.0);

    // False when index is out of range.
    bool SetBulgeAt(int index, double bulge);
    // 0 when index is out of range.
    double GetBulgeAt(int index) const;
    const std::vector<double>& GetBulges() const { return m_bulges; }

    const CZKIMVector& GetNormal() const { return m_normal; }
    // Normalised; a zero normal is ignored.
    void SetNormal(const CZKIMVector& normal);

    // Span index as a curve of its own: a CZKIMBoundArc for a bulged span,
    // otherwise a CZKIMLineSegment (tell them apart with their cast). Null when
    // there is no such span.
    std::unique_ptr<CZKIMCurve> GetCurveByIndex(int index) const;

protected:
    void onPointsReplaced(std::size_t count) override;
    void onPointRemoved(std::size_t index) override;

private:
    std::vector<double> m_bulges;
    CZKIMVector m_normal = CZKIMVector(0.0, 0.0, 1.0);
};

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
