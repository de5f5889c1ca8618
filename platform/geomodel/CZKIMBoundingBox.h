#pragma once

#include "platform/geomodel/CZKIMPosition.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

class CZKIMTransf;

// An axis-aligned box, empty by default. The corners of an empty box read as
// the origin.
class CZKIMBoundingBox
{
public:
    CZKIMBoundingBox() = default;
    // The box spanned by two corners (taken per axis, in any order).
    CZKIMBoundingBox(const CZKIMPosition& low, const CZKIMPosition& high);

    bool IsEmpty() const { return m_empty; }
    void AddPosition(const CZKIMPosition& p);
    // An empty box adds nothing.
    void AddBox(const CZKIMBoundingBox& box);

    CZKIMPosition LowPt() const;
    CZKIMPosition HighPt() const;
    CZKIMPosition MiddlePt() const;

    // True when the two boxes overlap or lie within tol of each other on every
    // axis; false when either is empty.
    bool IsOverlap(const CZKIMBoundingBox& other, double tol) const;
    // Moves every side outward by offset (inward when negative); a box shrunk
    // past its middle on any axis becomes empty.
    void ExpandByOfst(double offset);

    // The box of the eight transformed corners.
    CZKIMBoundingBox& operator*=(const CZKIMTransf& transf);

    bool operator==(const CZKIMBoundingBox& other) const;
    bool operator!=(const CZKIMBoundingBox& other) const { return !(*this == other); }

private:
    bool m_empty = true;
    CZKIMPosition m_low;
    CZKIMPosition m_high;
};

CZKIMBoundingBox operator*(const CZKIMBoundingBox& box, const CZKIMTransf& transf);

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
