#pragma once

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/engine/MathLib.h"
#include "platform/engine/detail/SceneBounds.h"
#include "platform/engine/detail/SegmentSlabs.h"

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
        Object* object;
        int id;                 // the object's
        Math::dmat4 transform;  // the object's world transform
        Math::dmat4 toLocal;    // its inverse
    };

    // The index of the scene as it stands now.
    static const WorldIndex& current();

    // Visits the entries whose box the segment enters, nearer boxes first, as
    // visit(entry, entry fraction). Boxes entered beyond reach (a fraction of
    // the segment the visitor may lower) are skipped.
    template <class Visit>
    void forEachOnSegment(const Math::dvec3& p0, const Math::dvec3& p1, double& reach, Visit visit) const;
    // Visits the objects whose box meets the box, as visit(object).
    template <class Visit>
    void forEachInBox(const Math::WorldBoundBox& box, Visit visit) const;
    template <class Visit>
    void forEachInFrustum(const Math::WorldBoundFrustum& frustum, Visit visit) const;

private:
    static constexpr int WIDTH = 4;
    static_assert((WIDTH & (WIDTH - 1)) == 0, "halvings fill the slots");
    // Slot i of a node holds a box, axis by axis beside the other slots', and
    // names what lies in it: node child[i] when child[i] >= 0, else entry
    // ~child[i], whose box and object the slot then holds. Slots from count on
    // are empty.
    struct alignas(64) TreeNode {
        double lo[3][WIDTH];
        double hi[3][WIDTH];
        int child[WIDTH];
        Object* object[WIDTH];
        int count = 0;
    };

    // Halving splits keep the tree this shallow for any number of entries an int counts.
    static constexpr int MAX_DEPTH = 31 / __builtin_ctz(WIDTH) + 2;
    static constexpr int STACK_SIZE = MAX_DEPTH * (WIDTH - 1) + 1;

    static Math::WorldBoundBox slotBox(const TreeNode& node, int slot) {
        return {Math::dvec3(node.lo[0][slot], node.lo[1][slot], node.lo[2][slot]),
                Math::dvec3(node.hi[0][slot], node.hi[1][slot], node.hi[2][slot])};
    }

    // The objects, their boxes and the boxes' centres while the tree is
    // built, and the order it puts them in.
    struct Placing {
        std::vector<Object*> objects;
        std::vector<Math::WorldBoundBox> boxes;
        std::vector<Math::dvec3> centres;
        std::vector<int> order;
    };

    void rebuild();
    int build(Placing& placing, int begin, int end, Math::WorldBoundBox& cover);
    static int split(Placing& placing, int begin, int end);
    static void divide(Placing& placing, int begin, int end, int parts, int* bounds);
    // Visits the objects in the slots that slotsMeet(node) gives a bit for
    // (boxes met), going into the nodes among them.
    template <class SlotsMeet, class Visit>
    void forEachMeeting(SlotsMeet slotsMeet, Visit visit) const;

    std::vector<Entry> entries_;
    std::vector<TreeNode> nodes_;
    unsigned long long revision_ = 0;
};

template <class Visit>
void WorldIndex::forEachOnSegment(const Math::dvec3& p0, const Math::dvec3& p1, double& reach, Visit visit) const {
    if (nodes_.empty()) return;
    const double start[3] = {p0.x, p0.y, p0.z}, end[3] = {p1.x, p1.y, p1.z};
    const SegmentSlabs<double> segment(start, end);
    struct Pending {
        int at;
        double entered;
    };
    Pending stack[STACK_SIZE];
    int size = 0;
    stack[size++] = {0, 0.0};
    while (size) {
        const auto [at, entered] = stack[--size];
        if (entered > reach * SegmentSlabs<double>::kGrowth) continue;
        const TreeNode& node = nodes_[size_t(at)];
        double entries[WIDTH];
        unsigned met = segment.entersEach(node.lo, node.hi, node.count, std::min(reach, 1.0), entries);
        // The slots met, nearest first.
        int order[WIDTH], count = 0;
        for (; met; met &= met - 1) {
            const int slot = __builtin_ctz(met);
            int k = count++;
            for (; k > 0 && entries[order[k - 1]] > entries[slot]; --k) order[k] = order[k - 1];
            order[k] = slot;
        }
        for (int k = 0; k < count; ++k) {
            const int child = node.child[order[k]];
            double exact = 0.0;
            if (child < 0 && segmentEntersBox(p0, p1, slotBox(node, order[k]), exact) && exact <= reach)
                visit(entries_[size_t(~child)], exact);
        }
        for (int k = count - 1; k >= 0; --k)
            if (node.child[order[k]] >= 0) stack[size++] = {node.child[order[k]], entries[order[k]]};
    }
}

template <class SlotsMeet, class Visit>
void WorldIndex::forEachMeeting(SlotsMeet slotsMeet, Visit visit) const {
    if (nodes_.empty()) return;
    int stack[STACK_SIZE];
    int size = 0;
    stack[size++] = 0;
    while (size) {
        const TreeNode& node = nodes_[size_t(stack[--size])];
        for (unsigned met = slotsMeet(node); met; met &= met - 1) {
            const int slot = __builtin_ctz(met);
            if (node.child[slot] >= 0)
                stack[size++] = node.child[slot];
            else
                visit(node.object[slot]);
        }
    }
}

// The slot tests are those of the boxes' own inside().
template <class Visit>
void WorldIndex::forEachInBox(const Math::WorldBoundBox& box, Visit visit) const {
    if (!box.isValid()) return;
    // The slots side by side, two to a vector.
    typedef double Lanes __attribute__((vector_size(2 * sizeof(double))));
    const auto slotsMeet = [&](const TreeNode& node) {
        unsigned met = 0;
        for (int first = 0; first < WIDTH; first += 2) {
            auto apart = Lanes{} != Lanes{};
            for (int axis = 0; axis < 3; ++axis) {
                Lanes lo, hi;
                std::memcpy(&lo, node.lo[axis] + first, sizeof(Lanes));
                std::memcpy(&hi, node.hi[axis] + first, sizeof(Lanes));
                apart |= (hi < box.minimum[axis]) | (lo > box.maximum[axis]);
            }
            met |= unsigned(!apart[0]) << first | unsigned(!apart[1]) << (first + 1);
        }
        return met & ((1u << node.count) - 1u);
    };
    forEachMeeting(slotsMeet, visit);
}

template <class Visit>
void WorldIndex::forEachInFrustum(const Math::WorldBoundFrustum& frustum, Visit visit) const {
    const auto slotsMeet = [&](const TreeNode& node) {
        unsigned met = 0;
        for (int i = 0; i < node.count; ++i) met |= unsigned(frustum.inside(slotBox(node, i))) << i;
        return met;
    };
    forEachMeeting(slotsMeet, visit);
}

}  // namespace detail
}  // namespace Unigine
