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

// How many scene changes (sceneChanged) there have been.
unsigned long long sceneRevisionNow();
// Counts a change of how the scene looks that moves nothing (materials,
// surface switches, animation).
void lookChanged();
// How many changes of the look (lookChanged) there have been.
unsigned long long lookRevisionNow();

// A bounding-volume tree over the world boxes of the scene's objects that are
// hit and drawn (they and their ancestors enabled; objects without a box are
// left out). Built again before the first query after the scene changed
// (sceneChanged); each kept box is the one the object reports at build time.
class WorldIndex {
public:
    // An indexed object: what the box tests and ordering by id need, on a
    // cache line of its own.
    struct alignas(64) Entry {
        Math::WorldBoundBox box;  // the object's world box
        Object* object;
        int id;  // the object's
    };
    static_assert(sizeof(Entry) == 64, "an entry fills one cache line");
    // Where an indexed object stands, kept apart for the segment tests.
    struct Placement {
        Math::dmat4 toLocal;    // the inverse of its world transform
        Math::dmat4 transform;  // its world transform
    };

    // The index of the scene as it stands now.
    static const WorldIndex& current();

    const Placement& placementOf(const Entry& entry) const {
        return placements_[size_t(&entry - entries_.data())];
    }

    // Visits the entries whose box the segment enters, nearer boxes first, as
    // visit(entry, entry fraction). Boxes entered beyond reach (a fraction of
    // the segment the visitor may lower) are skipped.
    template <class Visit>
    void forEachOnSegment(const Math::dvec3& p0, const Math::dvec3& p1, double& reach, Visit visit) const;
    // Visits the entries whose box meets the box, as visit(entry).
    template <class Visit>
    void forEachInBox(const Math::WorldBoundBox& box, Visit visit) const;
    template <class Visit>
    void forEachInFrustum(const Math::WorldBoundFrustum& frustum, Visit visit) const;

private:
    static constexpr int WIDTH = 8;
    static_assert((WIDTH & (WIDTH - 1)) == 0, "halvings fill the slots");
    // Slot i of a node holds a box, axis by axis beside the other slots', and
    // names what lies in it: node child[i] when child[i] >= 0, else entry
    // ~child[i]. Slots from count on are empty. The boxes are rounded outward
    // to floats, which halves the nodes: they only cull, and an entry's own
    // box decides.
    struct alignas(64) TreeNode {
        float lo[3][WIDTH];
        float hi[3][WIDTH];
        int child[WIDTH];
        int count = 0;
    };

    // Halving splits keep the tree this shallow for any number of entries an int counts.
    static constexpr int MAX_DEPTH = 31 / __builtin_ctz(WIDTH) + 2;
    static constexpr int STACK_SIZE = MAX_DEPTH * (WIDTH - 1) + 1;
    // Entries met are tested in batches of this many, their records fetched together.
    static constexpr int BATCH = 16;

    static Math::WorldBoundBox slotBox(const TreeNode& node, int slot) {
        return {Math::dvec3(node.lo[0][slot], node.lo[1][slot], node.lo[2][slot]),
                Math::dvec3(node.hi[0][slot], node.hi[1][slot], node.hi[2][slot])};
    }
    void prefetchNode(int at) const {
        const char* node = reinterpret_cast<const char*>(&nodes_[size_t(at)]);
        for (size_t line = 0; line < sizeof(TreeNode); line += 64) __builtin_prefetch(node + line);
    }

    // The objects, their boxes and the boxes' centres while the tree is
    // built, and the order it puts them in.
    struct Placing {
        std::vector<Math::WorldBoundBox> boxes;
        std::vector<Math::dvec3> centres;
        std::vector<int> order;
    };

    void rebuild();
    int build(Placing& placing, int begin, int end, Math::WorldBoundBox& cover);
    static int split(Placing& placing, int begin, int end);
    static void divide(Placing& placing, int begin, int end, int parts, int* bounds);
    // Visits the entries in the slots that slotsMeet(node) gives a bit for
    // (boxes met) and whose own box meets(box), going into the nodes among them.
    template <class SlotsMeet, class Meets, class Visit>
    void forEachMeeting(SlotsMeet slotsMeet, Meets meets, Visit visit) const;

    std::vector<Entry> entries_;
    std::vector<Placement> placements_;  // of each entry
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
        // The slots met, nearest first; the records of the entries among them fetched together.
        int order[WIDTH], count = 0;
        for (; met; met &= met - 1) {
            const int slot = __builtin_ctz(met);
            if (node.child[slot] < 0) {
                const size_t entry = size_t(~node.child[slot]);
                __builtin_prefetch(&entries_[entry]);
                const char* toLocal = reinterpret_cast<const char*>(&placements_[entry].toLocal);
                __builtin_prefetch(toLocal);
                __builtin_prefetch(toLocal + sizeof(Math::dmat4) - 1);
            }
            int k = count++;
            for (; k > 0 && entries[order[k - 1]] > entries[slot]; --k) order[k] = order[k - 1];
            order[k] = slot;
        }
        for (int k = 0; k < count; ++k) {
            const int child = node.child[order[k]];
            if (child < 0) {
                const Entry& entry = entries_[size_t(~child)];
                double exact = 0.0;
                if (segmentEntersBox(p0, p1, entry.box, exact) && exact <= reach) visit(entry, exact);
            }
        }
        for (int k = count - 1; k >= 0; --k) {
            const int child = node.child[order[k]];
            if (child < 0) continue;
            prefetchNode(child);
            stack[size++] = {child, entries[order[k]]};
        }
    }
}

template <class SlotsMeet, class Meets, class Visit>
void WorldIndex::forEachMeeting(SlotsMeet slotsMeet, Meets meets, Visit visit) const {
    if (nodes_.empty()) return;
    int stack[STACK_SIZE];
    int size = 0;
    stack[size++] = 0;
    int batch[BATCH];
    int batched = 0;
    const auto testBatch = [&] {
        for (int i = 0; i < batched; ++i) {
            const Entry& entry = entries_[size_t(batch[i])];
            if (meets(entry.box)) visit(entry);
        }
        batched = 0;
    };
    while (size) {
        const TreeNode& node = nodes_[size_t(stack[--size])];
        for (unsigned met = slotsMeet(node); met; met &= met - 1) {
            const int slot = __builtin_ctz(met);
            const int child = node.child[slot];
            if (child >= 0) {
                prefetchNode(child);
                stack[size++] = child;
                continue;
            }
            __builtin_prefetch(&entries_[size_t(~child)]);
            batch[batched++] = ~child;
            if (batched == BATCH) testBatch();
        }
    }
    testBatch();
}

// The boxes' own inside() decides; the slots cull with the box rounded
// outward to floats.
template <class Visit>
void WorldIndex::forEachInBox(const Math::WorldBoundBox& box, Visit visit) const {
    if (!box.isValid()) return;
    // The slots side by side, four to a vector.
    typedef float Lanes __attribute__((vector_size(4 * sizeof(float))));
    static_assert(WIDTH % 4 == 0, "whole vectors of slots");
    float below[3], above[3];
    for (int axis = 0; axis < 3; ++axis) {
        below[axis] = floatBelow(box.minimum[axis]);
        above[axis] = floatAbove(box.maximum[axis]);
    }
    const auto slotsMeet = [&](const TreeNode& node) {
        unsigned met = 0;
        for (int first = 0; first < WIDTH; first += 4) {
            auto apart = Lanes{} != Lanes{};
            for (int axis = 0; axis < 3; ++axis) {
                Lanes lo, hi;
                std::memcpy(&lo, node.lo[axis] + first, sizeof(Lanes));
                std::memcpy(&hi, node.hi[axis] + first, sizeof(Lanes));
                apart |= (hi < below[axis]) | (lo > above[axis]);
            }
            for (int i = 0; i < 4; ++i) met |= unsigned(!apart[i]) << (first + i);
        }
        return met & ((1u << node.count) - 1u);
    };
    const auto meets = [&](const Math::WorldBoundBox& entryBox) { return box.inside(entryBox); };
    forEachMeeting(slotsMeet, meets, visit);
}

template <class Visit>
void WorldIndex::forEachInFrustum(const Math::WorldBoundFrustum& frustum, Visit visit) const {
    const auto slotsMeet = [&](const TreeNode& node) {
        unsigned met = 0;
        for (int i = 0; i < node.count; ++i) met |= unsigned(frustum.inside(slotBox(node, i))) << i;
        return met;
    };
    const auto meets = [&](const Math::WorldBoundBox& entryBox) { return frustum.inside(entryBox); };
    forEachMeeting(slotsMeet, meets, visit);
}

}  // namespace detail
}  // namespace Unigine
