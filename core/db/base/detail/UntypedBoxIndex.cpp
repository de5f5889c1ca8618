/*
 * Keeps an R-tree of boxes with a pointer each, and beside it a map from the pointer to the box it
 * was stored with. Insert, Remove and Clear change both together and then raise a version count,
 * so the two hold the same entries. Query answers a box search through the library's own
 * predicate; QueryFrustum walks the nodes itself, to drop whole subtrees outside the view, and
 * sorts what is left by distance from the eye.
 */
#include "core/db/base/detail/UntypedBoxIndex.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>

#include <boost/geometry.hpp>
#include <boost/geometry/index/detail/rtree/utilities/view.hpp>
#include <boost/geometry/index/rtree.hpp>

namespace ZKSmartDB::detail {

namespace {

using Point = boost::geometry::model::point<double, 3, boost::geometry::cs::cartesian>;
using Box = boost::geometry::model::box<Point>;
using Entry = std::pair<Box, const void*>;
using RTree = boost::geometry::index::rtree<Entry, boost::geometry::index::rstar<16>>;
using View = boost::geometry::index::detail::rtree::utilities::view<RTree>;
using MembersHolder = View::members_holder;

Box toBox(const UntypedBoxIndex::CZKIMBoundingBox& box)
{
    const UntypedBoxIndex::CZKIMPosition low = box.LowPt();
    const UntypedBoxIndex::CZKIMPosition high = box.HighPt();
    return Box(Point(low.GetX(), low.GetY(), low.GetZ()), Point(high.GetX(), high.GetY(), high.GetZ()));
}

// Used for node boxes and entry boxes alike; skipping a subtree holds good only while the test
// never refuses a box that encloses an accepted one.
bool passes(const ZKSmartTool::SZKTLFrustum& frustum, const Box& box)
{
    const double low[3] = {box.min_corner().get<0>(), box.min_corner().get<1>(), box.min_corner().get<2>()};
    const double high[3] = {box.max_corner().get<0>(), box.max_corner().get<1>(), box.max_corner().get<2>()};
    return frustum.IntersectsBox(low, high);
}

// For a box from (0, 0, 0) to (2, 2, 2) and an eye at (1, 1, 5) the centre is (1, 1, 1) and the
// distance 4.
double centreDistance(const Box& box, const UntypedBoxIndex::CZKIMPosition& eye)
{
    const double dx = (box.min_corner().get<0>() + box.max_corner().get<0>()) / 2 - eye.GetX();
    const double dy = (box.min_corner().get<1>() + box.max_corner().get<1>()) / 2 - eye.GetY();
    const double dz = (box.min_corner().get<2>() + box.max_corner().get<2>()) / 2 - eye.GetZ();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Descends into the nodes whose boxes pass the frustum test.
struct FrustumWalk : public MembersHolder::visitor_const
{
    using InternalNode = MembersHolder::internal_node;
    using Leaf = MembersHolder::leaf;

    explicit FrustumWalk(const ZKSmartTool::SZKTLFrustum& volume) : frustum(volume) {}

    void operator()(const InternalNode& node)
    {
        // The base class and these helpers belong to Boost's detail namespace, which may change
        // between releases.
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

}  // namespace

struct UntypedBoxIndex::Tree
{
    RTree tree;
    // Removal from the tree needs the very box an entry was stored with; this map supplies it.
    std::map<const void*, Box> boxes;
    std::uint64_t version = 0;
};

UntypedBoxIndex::UntypedBoxIndex() : m_tree(std::make_unique<Tree>()) {}

UntypedBoxIndex::UntypedBoxIndex(const UntypedBoxIndex& other) : m_tree(std::make_unique<Tree>(*other.m_tree)) {}

UntypedBoxIndex::UntypedBoxIndex(UntypedBoxIndex&& other) : m_tree(std::move(other.m_tree))
{
    // Gives the source a new empty tree, as the methods use m_tree without a null check.
    other.m_tree = std::make_unique<Tree>();
}

UntypedBoxIndex& UntypedBoxIndex::operator=(const UntypedBoxIndex& other)
{
    // Copies the version count too, so the number may fall below one read here before.
    if (this != &other)
        *m_tree = *other.m_tree;
    return *this;
}

UntypedBoxIndex& UntypedBoxIndex::operator=(UntypedBoxIndex&& other) noexcept
{
    // The source gets this index's former contents and stays usable; nothing is allocated, which
    // lets the move be noexcept.
    std::swap(m_tree, other.m_tree);
    return *this;
}

UntypedBoxIndex::~UntypedBoxIndex() = default;

void UntypedBoxIndex::Insert(const void* value, const CZKIMBoundingBox& box)
{
    // Drops the old box first, so a value has one entry at most; an empty box thus removes the
    // value. A replacement raises the version by two.
    Remove(value);
    if (box.IsEmpty())
        return;
    const Box entry = toBox(box);
    m_tree->tree.insert(Entry(entry, value));
    m_tree->boxes.emplace(value, entry);
    ++m_tree->version;
}

void UntypedBoxIndex::Remove(const void* value)
{
    const auto found = m_tree->boxes.find(value);
    if (found == m_tree->boxes.end())
        return;
    m_tree->tree.remove(Entry(found->second, value));
    m_tree->boxes.erase(found);
    ++m_tree->version;
}

bool UntypedBoxIndex::Contains(const void* value) const { return m_tree->boxes.count(value) != 0; }

std::size_t UntypedBoxIndex::Size() const { return m_tree->boxes.size(); }

std::uint64_t UntypedBoxIndex::Version() const { return m_tree->version; }

void UntypedBoxIndex::Clear()
{
    m_tree->tree.clear();
    m_tree->boxes.clear();
    ++m_tree->version;
}

void UntypedBoxIndex::Query(const CZKIMBoundingBox& box, std::vector<const void*>& values) const
{
    if (box.IsEmpty())
        return;
    std::vector<Entry> found;
    // Boxes that share only a face with the query count as hits; the order is the tree's.
    m_tree->tree.query(boost::geometry::index::intersects(toBox(box)), std::back_inserter(found));
    for (const Entry& entry : found)
        values.push_back(entry.second);
}

void UntypedBoxIndex::QueryFrustum(const ZKSmartTool::SZKTLFrustum& frustum, const CZKIMPosition& eye,
                                   std::vector<const void*>& values) const
{
    FrustumWalk walk(frustum);
    View view(m_tree->tree);
    if (!m_tree->tree.empty())
        view.apply_visitor(walk);
    std::vector<std::pair<double, const void*>> ordered;
    ordered.reserve(walk.found.size());
    for (const Entry& entry : walk.found)
        ordered.emplace_back(centreDistance(entry.first, eye), entry.second);
    // Ties keep the order of the walk, which depends on the tree's layout.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& item : ordered)
        values.push_back(item.second);
}

}  // namespace ZKSmartDB::detail
