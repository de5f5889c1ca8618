#pragma once

#include <cstddef>
#include <vector>

#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMCurve.h"
#include "platform/geomodel/CZKIMLineSegment.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

// The point list and closed flag that both polylines share. Span i runs from
// point i to point i + 1; a closed list has a last span back to point 0.
class PointListCurve : public CZKIMCurve
{
public:
    void SetPointVec(const std::vector<CZKIMPosition>& points);
    const std::vector<CZKIMPosition>& GetPoints() const { return m_points; }
    int CountOfPoint() const { return static_cast<int>(m_points.size()); }
    // The origin when index is out of range.
    CZKIMPosition GetPointAt(int index) const;
    // Null when index is out of range; the point can be written through.
    CZKIMPosition* GetPointPtrAt(int index);
    // False when index is out of range.
    bool RemovePointByIndex(int index);
    // Removes all points.
    void Clearup();

    void SetClosedFlag(bool closed) { m_closed = closed; }
    bool GetClosedFlag() const { return m_closed; }

    // Number of spans: n - 1 when open, n when closed (0 with fewer than 2 points).
    int CountOfSeg() const;
    // The straight segment of span index; false when there is no such span.
    bool GetSegByIndex(int index, CZKIMLineSegment& segment) const;
    // Box of the points.
    CZKIMBoundingBox GetBoundingBox() const;

    void TransformBy(const CZKIMTransf& transf) override;

protected:
    PointListCurve() = default;

    void appendPoint(const CZKIMPosition& p) { m_points.push_back(p); }
    // Per-vertex data of a derived curve follows the point list through these.
    virtual void onPointsReplaced(std::size_t count) { (void)count; }
    virtual void onPointRemoved(std::size_t index) { (void)index; }

private:
    std::vector<CZKIMPosition> m_points;
    bool m_closed = false;
};

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
