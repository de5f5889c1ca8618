#pragma once

#include <utility>
#include <vector>

#include "platform/engine/MathLib.h"
#include "platform/engine/detail/SceneBounds.h"

namespace Unigine {
class Object;
namespace detail {

// A bounding-volume tree over the world boxes of the scene's objects that are
// hit and drawn (they and their ancestors enabled; objects without a box are
// left out). Built again before the first query after the scene changed
// (sceneChanged); each kept box is the one the object reports at build time.
class WorldIndex {
public:
    struct Entry {
        Math::WorldBoundBox box;
        Math::dmat4 transform;  // the object's world transform
        Object* object;
    };

    // The index of the scene as it stands now.
    static const WorldIndex& current();

    // Visits the entries whose box the segment enters, nearer boxes first, as
    // visit(entry, entry fraction). Boxes entered beyond reach (a fraction of
    // the segment the visitor may lower) are skipped.
    template <class Visit>
    void forEachOnSegment(const Math::dvec3& p0, const Math::dvec3& p1, double& reach, Visit visit) const;
    // Visits the entries whose box meets the box.
    template <class Visit>
    void forEachInBox(const Math::WorldBoundBox& box, Visit visit) const;
    template <class Visit>
    void forEachInFrustum(const Math::WorldBoundFrustum& frustum, Visit visit) const;

private:
    // Leaves hold count entries from first; an inner node's children are the
    // next node and node `first`.
    struct TreeNode {
        Math::WorldBoundBox box;
        int first = 0;
        int count = 0;
    };

    // Halving splits keep the tree this shallow for any number of entries an int counts.
    static constexpr int MAX_DEPTH = 32;

    void rebuild();
    int build(int begin, int end);
    // Visits the entries under the nodes that pass meets (a box test true for
    // a node whenever it is true for a box inside it).
    template <class Meets, class Visit>
    void forEachMeeting(Meets meets, Visit visit) const;

    std::vector<Entry> entries_;
    std::vector<TreeNode> nodes_;
    unsigned long long revision_ = 0;
};

template <class Visit>
void WorldIndex::forEachOnSegment(const Math::dvec3& p0, const Math::dvec3& p1, double& reach, Visit visit) const {
    if (nodes_.empty()) return;
    std::pair<int, double> stack[MAX_DEPTH + 1];
    int size = 0;
    double entry = 0.0;
    if (!segmentEntersBox(p0, p1, nodes_[0].box, entry)) return;
    stack[size++] = {0, entry};
    while (size) {
        const auto [at, entered] = stack[--size];
        if (entered > reach) continue;
        const TreeNode& node = nodes_[size_t(at)];
        if (node.count) {
            for (int i = node.first; i < node.first + node.count; ++i)
                if (segmentEntersBox(p0, p1, entries_[size_t(i)].box, entry) && entry <= reach)
                    visit(entries_[size_t(i)], entry);
            continue;
        }
        double nearEntry = 0.0, farEntry = 0.0;
        int nearChild = at + 1, farChild = node.first;
        bool nearHit = segmentEntersBox(p0, p1, nodes_[size_t(nearChild)].box, nearEntry);
        bool farHit = segmentEntersBox(p0, p1, nodes_[size_t(farChild)].box, farEntry);
        if (nearHit && farHit && farEntry < nearEntry) {
            std::swap(nearChild, farChild);
            std::swap(nearEntry, farEntry);
        } else if (!nearHit) {
            std::swap(nearChild, farChild);
            std::swap(nearEntry, farEntry);
            std::swap(nearHit, farHit);
        }
        if (farHit) stack[size++] = {farChild, farEntry};
        if (nearHit) stack[size++] = {nearChild, nearEntry};
    }
}

template <class Meets, class Visit>
void WorldIndex::forEachMeeting(Meets meets, Visit visit) const {
    if (nodes_.empty()) return;
    int stack[MAX_DEPTH + 1];
    int size = 0;
    stack[size++] = 0;
    while (size) {
        const int at = stack[--size];
        const TreeNode& node = nodes_[size_t(at)];
        if (!meets(node.box)) continue;
        if (!node.count) {
            stack[size++] = node.first;
            stack[size++] = at + 1;
            continue;
        }
        for (int i = node.first; i < node.first + node.count; ++i)
            if (meets(entries_[size_t(i)].box)) visit(entries_[size_t(i)]);
    }
}

template <class Visit>
void WorldIndex::forEachInBox(const Math::WorldBoundBox& box, Visit visit) const {
    forEachMeeting([&](const Math::WorldBoundBox& b) { return box.inside(b); }, visit);
}

template <class Visit>
void WorldIndex::forEachInFrustum(const Math::WorldBoundFrustum& frustum, Visit visit) const {
    forEachMeeting([&](const Math::WorldBoundBox& b) { return frustum.inside(b); }, visit);
}

}  // namespace detail
}  // namespace Unigine
