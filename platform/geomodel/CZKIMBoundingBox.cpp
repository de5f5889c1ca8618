/*
 * Keeps an axis-aligned box as its lowest and highest corners plus an empty flag. Growth goes
 * through AddPosition, which the constructor, AddBox and the transform all use, so low never
 * exceeds high on an axis. The other methods test the flag first, because the corners of an empty
 * box carry no meaning.
 */
#include "platform/geomodel/CZKIMBoundingBox.h"

#include <algorithm>

#include "platform/geomodel/CZKIMTransf.h"

namespace ZKIM {
namespace GeometryPrimitiveResource {

CZKIMBoundingBox::CZKIMBoundingBox(const CZKIMPosition& low, const CZKIMPosition& high)
{
    AddPosition(low);
    AddPosition(high);
}

void CZKIMBoundingBox::AddPosition(const CZKIMPosition& p)
{
    // The first point replaces both corners; taking the minimum and maximum against the default
    // corners would wrongly pull them into the box.
    if (m_empty) {
        m_low = p;
        m_high = p;
        m_empty = false;
        return;
    }
    m_low.SetXYZ(std::min(m_low.GetX(), p.GetX()), std::min(m_low.GetY(), p.GetY()), std::min(m_low.GetZ(), p.GetZ()));
    m_high.SetXYZ(std::max(m_high.GetX(), p.GetX()), std::max(m_high.GetY(), p.GetY()),
                  std::max(m_high.GetZ(), p.GetZ()));
}

void CZKIMBoundingBox::AddBox(const CZKIMBoundingBox& box)
{
    if (box.m_empty)
        return;
    AddPosition(box.m_low);
    AddPosition(box.m_high);
}

CZKIMPosition CZKIMBoundingBox::LowPt() const
{
    return m_empty ? CZKIMPosition() : m_low;
}

CZKIMPosition CZKIMBoundingBox::HighPt() const
{
    return m_empty ? CZKIMPosition() : m_high;
}

CZKIMPosition CZKIMBoundingBox::MiddlePt() const
{
    if (m_empty)
        return CZKIMPosition();
    return CZKIMPosition((m_low.GetX() + m_high.GetX()) / 2.0, (m_low.GetY() + m_high.GetY()) / 2.0,
                         (m_low.GetZ() + m_high.GetZ()) / 2.0);
}

bool CZKIMBoundingBox::IsOverlap(const CZKIMBoundingBox& other, double tol) const
{
    if (m_empty || other.m_empty)
        return false;
    // One separated axis is enough to fail. Spans 0..1 and 1.5..2 still pass with tol 0.5, since
    // 1.5 <= 1 + 0.5.
    return m_low.GetX() <= other.m_high.GetX() + tol && other.m_low.GetX() <= m_high.GetX() + tol &&
           m_low.GetY() <= other.m_high.GetY() + tol && other.m_low.GetY() <= m_high.GetY() + tol &&
           m_low.GetZ() <= other.m_high.GetZ() + tol && other.m_low.GetZ() <= m_high.GetZ() + tol;
}

void CZKIMBoundingBox::ExpandByOfst(double offset)
{
    if (m_empty)
        return;
    const CZKIMVector delta(offset, offset, offset);
    m_low -= delta;
    m_high += delta;
    // A span of 0..4 with offset -2 becomes 2..2 and is kept as a flat box; -3 gives 3..1, which
    // empties the whole box.
    if (m_low.GetX() > m_high.GetX() || m_low.GetY() > m_high.GetY() || m_low.GetZ() > m_high.GetZ())
        *this = CZKIMBoundingBox();
}

CZKIMBoundingBox& CZKIMBoundingBox::operator*=(const CZKIMTransf& transf)
{
    if (m_empty)
        return *this;
    CZKIMBoundingBox moved;
    // Each bit of corner picks high or low on one axis: 5 is high x, low y, high z. All eight are
    // needed because a rotation can make any of them extreme. They are gathered in a separate box
    // since m_low and m_high are still being read.
    for (int corner = 0; corner < 8; ++corner) {
        const CZKIMPosition p((corner & 1) ? m_high.GetX() : m_low.GetX(), (corner & 2) ? m_high.GetY() : m_low.GetY(),
                              (corner & 4) ? m_high.GetZ() : m_low.GetZ());
        moved.AddPosition(p * transf);
    }
    *this = moved;
    return *this;
}

bool CZKIMBoundingBox::operator==(const CZKIMBoundingBox& other) const
{
    if (m_empty || other.m_empty)
        return m_empty == other.m_empty;
    return m_low == other.m_low && m_high == other.m_high;
}

CZKIMBoundingBox operator*(const CZKIMBoundingBox& box, const CZKIMTransf& transf)
{
    CZKIMBoundingBox result(box);
    result *= transf;
    return result;
}

}  // namespace GeometryPrimitiveResource
}  // namespace ZKIM
