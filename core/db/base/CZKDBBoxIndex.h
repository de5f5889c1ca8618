#pragma once

// A spatial index of values by axis-aligned box: a Boost.Geometry R-tree of
// (box, value) pairs and a map from value to box beside it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/geometry/index/detail/rtree/utilities/view.hpp>

#include "core/tool/geometry/CameraRecords.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartDB {

template <class T>
class CZKDBBoxIndex
{
public:
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;

    // Replaces an earlier entry of the same value; an empty box is not indexed.
    void Insert(T* value, const CZKIMBoundingBox& box)
    {
        Remove(value);
        if (box.IsEmpty())
            return;
        const Box entry = toBox(box);
        m_tree.insert(Entry(entry, value));
        m_boxes.emplace(value, entry);
        ++m_version;
    }

    void Remove(T* value)
    {
        const auto found = m_boxes.find(value);
        if (found == m_boxes.end())
            return;
        m_tree.remove(Entry(found->second, value));
        m_boxes.erase(found);
        ++m_version;
    }

    bool Contains(T* value) const { return m_boxes.count(value) != 0; }
    std::size_t Size() const { return m_boxes.size(); }
    // Grows with every change of the contents, so an answer taken at one
    // version holds while the version stays.
    std::uint64_t Version() const { return m_version; }

    void Clear()
    {
        m_tree.clear();
        m_boxes.clear();
        ++m_version;
    }

    // Appends every value whose box meets the box, touching included.
    void Query(const CZKIMBoundingBox& box, std::vector<T*>& values) const
    {
        if (box.IsEmpty())
            return;
        std::vector<Entry> found;
        m_tree.query(boost::geometry::index::intersects(toBox(box)), std::back_inserter(found));
        for (const Entry& entry : found)
            values.push_back(entry.second);
    }

    // Appends the values whose box passes the frustum test, nearest box centre
    // first; the walk skips every node whose box fails it.
    void QueryFrustum(const ZKSmartTool::SZKTLFrustum& frustum, const CZKIMPosition& eye,
                      std::vector<T*>& values) const
    {
        FrustumWalk walk(frustum);
        View view(m_tree);
        if (!m_tree.empty())
            view.apply_visitor(walk);
        std::vector<std::pair<double, T*>> ordered;
        ordered.reserve(walk.found.size());
        for (const Entry& entry : walk.found)
            ordered.emplace_back(centreDistance(entry.first, eye), entry.second);
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& item : ordered)
            values.push_back(item.second);
    }

private:
    using Point = boost::geometry::model::point<double, 3, boost::geometry::cs::cartesian>;
    using Box = boost::geometry::model::box<Point>;
    using Entry = std::pair<Box, T*>;
    using Tree = boost::geometry::index::rtree<Entry, boost::geometry::index::rstar<16>>;
    using View = boost::geometry::index::detail::rtree::utilities::view<Tree>;
    using MembersHolder = typename View::members_holder;

    static Box toBox(const CZKIMBoundingBox& box)
    {
        const CZKIMPosition low = box.LowPt();
        const CZKIMPosition high = box.HighPt();
        return Box(Point(low.GetX(), low.GetY(), low.GetZ()), Point(high.GetX(), high.GetY(), high.GetZ()));
    }

    static bool passes(const ZKSmartTool::SZKTLFrustum& frustum, const Box& box)
    {
        const double low[3] = {box.min_corner().template get<0>(), box.min_corner().template get<1>(),
                               box.min_corner().template get<2>()};
        const double high[3] = {box.max_corner().template get<0>(), box.max_corner().template get<1>(),
                                box.max_corner().template get<2>()};
        return frustum.IntersectsBox(low, high);
    }

    static double centreDistance(const Box& box, const CZKIMPosition& eye)
    {
        const double dx = (box.min_corner().template get<0>() + box.max_corner().template get<0>()) / 2 - eye.GetX();
        const double dy = (box.min_corner().template get<1>() + box.max_corner().template get<1>()) / 2 - eye.GetY();
        const double dz = (box.min_corner().template get<2>() + box.max_corner().template get<2>()) / 2 - eye.GetZ();
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    // Descends into the nodes whose boxes pass the frustum test.
    struct FrustumWalk : public MembersHolder::visitor_const
    {
        using InternalNode = typename MembersHolder::internal_node;
        using Leaf = typename MembersHolder::leaf;

        explicit FrustumWalk(const ZKSmartTool::SZKTLFrustum& volume) : frustum(volume) {}

        void operator()(const InternalNode& node)
        {
            for (const auto& child : boost::geometry::index::detail::rtree::elements(node))
                if (passes(frustum, child.first))
                    boost::geometry::index::detail::rtree::apply_visitor(*this, *child.second);
        }

        void operator()(const Leaf& leaf)
        {
            for (const Entry& entry : boost::geometry::index::detail::rtree::elements(leaf))
                if (passes(frustum, entry.first))
                    found.push_back(entry);
        }

        const ZKSmartTool::SZKTLFrustum& frustum;
        std::vector<Entry> found;
    };

    Tree m_tree;
    std::map<T*, Box> m_boxes;
    std::uint64_t m_version = 0;
};

}  // namespace ZKSmartDB
