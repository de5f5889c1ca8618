/*
 * Finds the nearest triangle a segment crosses by walking a binary tree of boxes. The constructor
 * collects the usable triangles, and fillSlot() reorders them recursively so that each slot covers
 * one contiguous range of firsts_. nearest() descends with an explicit stack, nearer box first,
 * and skips boxes entered beyond the best hit so far. describeTriangleHit() turns the t and place
 * it found into a point, normal and index.
 */
#include "platform/engine/detail/TriangleTree.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/detail/SegmentSlabs.h"
#include "platform/engine/detail/SegmentTriangle.h"

namespace Unigine {
namespace detail {

namespace {

constexpr int LEAF_TRIANGLES = 4;
// Halving splits keep the tree this shallow for any number of triangles an int counts.
constexpr int MAX_DEPTH = 32;
// Slot boxes are grown by this share of their size and of their distance
// from the origin, so that a hit the rounded triangle test reports just
// outside a triangle still lies inside its boxes.
constexpr float BOX_MARGIN = 1e-4f;

// No bounds are checked here; the tree relies on the constructor having dropped triangles whose
// indices name no vertex.
const Math::vec3& corner(const MeshSurface& s, int first, int k) {
    return s.vertices[size_t(s.indices[size_t(first + k)])];
}

}  // namespace

TriangleTree::TriangleTree(const MeshSurface& surface) {
    const size_t vertices = surface.vertices.size();
    // Writing i + 2 on the left avoids the unsigned wrap that size() - 2 would give for a short
    // list. Leftover indices are ignored: 7 indices give triangles at 0 and 3.
    for (size_t i = 0; i + 2 < surface.indices.size(); i += 3) {
        const int a = surface.indices[i], b = surface.indices[i + 1], c = surface.indices[i + 2];
        // The cast turns a negative index into a huge number, so one comparison refuses both
        // negative and too large ones.
        if (size_t(a) < vertices && size_t(b) < vertices && size_t(c) < vertices) firsts_.push_back(int(i));
    }
    if (firsts_.empty()) return;
    nodes_.emplace_back();
    // The root fills only slot 0, which covers all triangles; every other node fills both slots.
    nodes_[0].used = 1;
    fillSlot(surface, 0, 0, 0, int(firsts_.size()));
}

void TriangleTree::fillSlot(const MeshSurface& surface, int at, int slot, int begin, int end) {
    Math::vec3 lo(INFINITY), hi(-INFINITY), centreLo(INFINITY), centreHi(-INFINITY);
    for (int i = begin; i < end; ++i) {
        Math::vec3 triangleLo(INFINITY), triangleHi(-INFINITY);
        for (int k = 0; k < 3; ++k) {
            triangleLo = Math::min(triangleLo, corner(surface, firsts_[size_t(i)], k));
            triangleHi = Math::max(triangleHi, corner(surface, firsts_[size_t(i)], k));
        }
        lo = Math::min(lo, triangleLo);
        hi = Math::max(hi, triangleHi);
        // The split axis is chosen by the spread of the centres, so one large triangle does not
        // decide it by its size alone.
        centreLo = Math::min(centreLo, (triangleLo + triangleHi) * 0.5f);
        centreHi = Math::max(centreHi, (triangleLo + triangleHi) * 0.5f);
    }
    for (int axis = 0; axis < 3; ++axis) {
        // For lo 90 and hi 110 the margin is 1e-4 * (20 + 110) = 0.013. The tiny constant keeps it
        // above zero for a flat box at the origin.
        const float margin =
            BOX_MARGIN * ((hi[axis] - lo[axis]) + std::max(std::fabs(lo[axis]), std::fabs(hi[axis]))) + 1e-30f;
        // Nodes are reached by index each time because emplace_back() below, here and in the
        // recursion, may move them; a reference held across it would dangle.
        nodes_[size_t(at)].lo[axis][slot] = lo[axis] - margin;
        nodes_[size_t(at)].hi[axis][slot] = hi[axis] + margin;
    }
    if (end - begin <= LEAF_TRIANGLES) {
        nodes_[size_t(at)].child[slot] = begin;
        nodes_[size_t(at)].count[slot] = end - begin;
        return;
    }
    const Math::vec3 extent = centreHi - centreLo;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
    // Splitting by count, not by position, leaves neither half empty even when all centres
    // coincide, so the recursion ends. Five triangles split into 2 and 3.
    const int middle = begin + (end - begin) / 2;
    const auto centre = [&](int first) {
        const float a = corner(surface, first, 0)[axis], b = corner(surface, first, 1)[axis],
                    c = corner(surface, first, 2)[axis];
        // This is twice the centre, which sorts the same.
        return std::min({a, b, c}) + std::max({a, b, c});
    };
    // A partition around the median is enough, as the order within each half does not matter here.
    std::nth_element(firsts_.begin() + begin, firsts_.begin() + middle, firsts_.begin() + end,
                     [&](int a, int b) { return centre(a) < centre(b); });
    const int child = int(nodes_.size());
    nodes_.emplace_back();
    nodes_[size_t(child)].used = WIDTH;
    nodes_[size_t(at)].child[slot] = child;
    nodes_[size_t(at)].count[slot] = 0;
    fillSlot(surface, child, 0, begin, middle);
    fillSlot(surface, child, 1, middle, end);
}

bool TriangleTree::nearest(const MeshSurface& surface, const Math::vec3& p0, const Math::vec3& direction, float& t,
                           int& first) const {
    if (nodes_.empty()) return false;
    const float start[3] = {p0.x, p0.y, p0.z};
    const float end[3] = {p0.x + direction.x, p0.y + direction.y, p0.z + direction.z};
    const SegmentSlabs<float> segment(start, end);
    // Lies beyond any t on the segment, so the first hit replaces it; the box test caps it at 1.
    float best = 2.0f;
    int bestFirst = -1;
    struct Pending {
        int child, count;
        float entered;
    };
    // Popping an inner node pushes at most two slots, so the stack grows by at most one entry per
    // level.
    Pending stack[MAX_DEPTH + 1];
    int size = 0;
    // Stacks the slots of the node that the segment meets, the nearer on top.
    const auto pushSlots = [&](const TreeNode& node) {
        float entries[WIDTH];
        // Bit i of met is set when slot i is met. With entries 0.4 and 0.2 both met, slot 1 is the
        // nearer: slot 0 is pushed first and slot 1 is popped first.
        const unsigned met = segment.entersEach(node.lo, node.hi, node.used, std::min(best, 1.0f), entries);
        const int nearSlot = (met == 3 && entries[1] < entries[0]) || met == 2 ? 1 : 0;
        if (met == 3) stack[size++] = {node.child[1 - nearSlot], node.count[1 - nearSlot], entries[1 - nearSlot]};
        if (met) stack[size++] = {node.child[nearSlot], node.count[nearSlot], entries[nearSlot]};
    };
    pushSlots(nodes_[0]);
    while (size) {
        const Pending next = stack[--size];
        // Tested again on popping, since best may have shrunk after this slot was stacked.
        if (next.entered > best * SegmentSlabs<float>::kGrowth) continue;
        if (!next.count) {
            pushSlots(nodes_[size_t(next.child)]);
            continue;
        }
        for (int i = next.child; i < next.child + next.count; ++i) {
            const int place = firsts_[size_t(i)];
            float hit = 0.0f;
            if (!segmentHitsTriangle(p0, direction, corner(surface, place, 0), corner(surface, place, 1),
                                     corner(surface, place, 2), hit))
                continue;
            // The tie rule makes the answer independent of the order in which the tree visits
            // triangles.
            if (hit < best || (hit == best && place < bestFirst)) {
                best = hit;
                bestFirst = place;
            }
        }
    }
    if (bestFirst < 0) return false;
    t = best;
    first = bestFirst;
    return true;
}

void describeTriangleHit(const MeshSurface& surface, const Math::vec3& p0, const Math::vec3& direction, float t,
                         int first, Math::vec3* point, Math::vec3* normal, int* index) {
    const Math::vec3 &a = corner(surface, first, 0), &b = corner(surface, first, 1), &c = corner(surface, first, 2);
    if (point) *point = p0 + direction * t;
    // The direction follows the winding a, b, c and is not turned towards the segment's start.
    if (normal) *normal = Math::normalize(Math::cross(b - a, c - a));
    if (index) *index = first;
}

}  // namespace detail
}  // namespace Unigine
