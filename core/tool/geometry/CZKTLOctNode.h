#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMGeoModelConfig.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartTool {

// A cube of an octree, made on demand. Octant bits: 4 selects the upper half
// in x, 2 in y, 1 in z. `Node` derives from this; a visit of `Oper` returns
// true when the node is handled and must not be descended.
template <class Node>
class CZKTLOctNode
{
public:
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;

    virtual ~CZKTLOctNode() = default;

    void SetCell(const CZKIMPosition& centre, double size, std::int32_t level, Node* parent, std::uint32_t octant,
                 std::uint32_t bucketIndex)
    {
        m_center = centre;
        m_size = size;
        m_level = level;
        m_parent = parent;
        m_octant = octant;
        m_bucketIndex = bucketIndex;
    }

    CZKIMBoundingBox GetBox() const
    {
        const double h = m_size / 2.0;
        return CZKIMBoundingBox(CZKIMPosition(m_center.GetX() - h, m_center.GetY() - h, m_center.GetZ() - h),
                                CZKIMPosition(m_center.GetX() + h, m_center.GetY() + h, m_center.GetZ() + h));
    }

    // Visits the children whose cube overlaps the box, making them when
    // missing, and descends where a visit returns false.
    template <class Oper>
    void Descend(const CZKIMBoundingBox& box, Oper& oper)
    {
        const double tol = ZKIM::CZKIMGeoModelConfig::getabs();
        for (std::uint32_t k = 0; k < 8; ++k) {
            const double q = m_size / 4.0;
            const CZKIMPosition centre(m_center.GetX() + ((k & 4) ? q : -q), m_center.GetY() + ((k & 2) ? q : -q),
                                       m_center.GetZ() + ((k & 1) ? q : -q));
            const double h = q;
            const CZKIMBoundingBox cube(CZKIMPosition(centre.GetX() - h, centre.GetY() - h, centre.GetZ() - h),
                                        CZKIMPosition(centre.GetX() + h, centre.GetY() + h, centre.GetZ() + h));
            if (!cube.IsOverlap(box, tol))
                continue;
            if (!m_children[k]) {
                m_children[k] = std::make_unique<Node>();
                m_children[k]->SetCell(centre, m_size / 2.0, m_level + 1, static_cast<Node*>(this), k, 0);
            }
            if (!oper.Visit(*m_children[k]))
                m_children[k]->Descend(box, oper);
        }
    }

    const CZKIMPosition& Center() const { return m_center; }
    double Size() const { return m_size; }
    std::int32_t Level() const { return m_level; }
    std::uint32_t Octant() const { return m_octant; }
    std::uint32_t BucketIndex() const { return m_bucketIndex; }
    Node* Parent() const { return m_parent; }
    Node* Child(std::uint32_t octant) const { return m_children[octant].get(); }

private:
    CZKIMPosition m_center;
    double m_size = 0.0;
    std::int32_t m_level = 0;
    std::uint32_t m_octant = 0;
    std::uint32_t m_bucketIndex = 0;
    std::array<std::unique_ptr<Node>, 8> m_children;
    Node* m_parent = nullptr;
};

}  // namespace ZKSmartTool
