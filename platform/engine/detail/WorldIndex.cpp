#include "platform/engine/detail/WorldIndex.h"

#include <algorithm>
#include <numeric>

#include "platform/engine/Objects.h"
#include "platform/engine/detail/NodeRegistry.h"

namespace Unigine {
namespace detail {

namespace {

// Counts scene changes; plain so that nodes outliving the index may still count.
unsigned long long sceneRevision = 1;
unsigned long long lookRevision = 0;

}  // namespace

void lookChanged() {
    ++lookRevision;
}

unsigned long long lookRevisionNow() {
    return lookRevision;
}

void sceneChanged() {
    ++sceneRevision;
}

unsigned long long sceneRevisionNow() {
    return sceneRevision;
}

const WorldIndex& WorldIndex::current() {
    static WorldIndex index;
    if (index.revision_ != sceneRevision) {
        index.rebuild();
        index.revision_ = sceneRevision;
    }
    return index;
}

void WorldIndex::rebuild() {
    std::vector<Entry> found;
    std::vector<Placement> foundPlacements;
    Placing placing;
    for (const auto& [id, node] : NodeRegistry::get().nodes()) {
        if (!node->isObject() || !node->isEnabledInScene()) continue;
        auto* object = static_cast<Object*>(node);
        const Math::dmat4 transform = object->getWorldTransform();
        const Math::WorldBoundBox box = transformBox(object->getBoundBox(), transform);
        if (!box.isValid()) continue;
        found.push_back({box, object, object->getID()});
        foundPlacements.push_back({Math::inverse(transform), transform});
        placing.boxes.push_back(box);
        placing.centres.push_back(box.getCenter());
    }
    entries_.clear();
    placements_.clear();
    nodes_.clear();
    if (found.empty()) return;
    placing.order.resize(found.size());
    std::iota(placing.order.begin(), placing.order.end(), 0);
    nodes_.reserve(found.size() / 2 + 1);
    Math::WorldBoundBox cover;
    build(placing, 0, int(found.size()), cover);
    entries_.reserve(found.size());
    placements_.reserve(found.size());
    for (const int k : placing.order) {
        entries_.push_back(found[size_t(k)]);
        placements_.push_back(foundPlacements[size_t(k)]);
    }
}

// Puts the place dividing begin..end of order in halves where it belongs, the
// places before it with centres below its own along the longest side of the
// centres' box.
int WorldIndex::split(Placing& placing, int begin, int end) {
    Math::WorldBoundBox around;
    for (int i = begin; i < end; ++i) around.expand(placing.centres[size_t(placing.order[size_t(i)])]);
    const Math::dvec3 extent = around.maximum - around.minimum;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
    const int middle = begin + (end - begin) / 2;
    std::nth_element(placing.order.begin() + begin, placing.order.begin() + middle, placing.order.begin() + end,
                     [&](int a, int b) { return placing.centres[size_t(a)][axis] < placing.centres[size_t(b)][axis]; });
    return middle;
}

// Divides places begin..end of order into `parts` (a power of two) runs of
// places lying close together, by halving; bounds[k] is where run k starts.
void WorldIndex::divide(Placing& placing, int begin, int end, int parts, int* bounds) {
    bounds[0] = begin;
    if (parts == 1) return;
    const int middle = split(placing, begin, end);
    divide(placing, begin, middle, parts / 2, bounds);
    divide(placing, middle, end, parts / 2, bounds + parts / 2);
}

// A node over places begin..end of order: up to WIDTH of them in its slots,
// or WIDTH runs of them, each a place or a node of its own. The slot of a
// place names it as ~place: the entries are laid out in the order's order.
int WorldIndex::build(Placing& placing, int begin, int end, Math::WorldBoundBox& cover) {
    const int at = int(nodes_.size());
    nodes_.emplace_back();
    // Slot k holds places bounds[k]..bounds[k + 1].
    int bounds[WIDTH + 1];
    const int used = std::min(end - begin, WIDTH);
    if (end - begin <= WIDTH)
        std::iota(bounds, bounds + used, begin);
    else
        divide(placing, begin, end, WIDTH, bounds);
    bounds[used] = end;
    for (int slot = 0; slot < used; ++slot) {
        Math::WorldBoundBox box;
        int child = ~bounds[slot];
        if (bounds[slot + 1] - bounds[slot] == 1)
            box = placing.boxes[size_t(placing.order[size_t(bounds[slot])])];
        else
            child = build(placing, bounds[slot], bounds[slot + 1], box);
        TreeNode& node = nodes_[size_t(at)];
        for (int axis = 0; axis < 3; ++axis) {
            node.lo[axis][slot] = floatBelow(box.minimum[axis]);
            node.hi[axis][slot] = floatAbove(box.maximum[axis]);
        }
        node.child[slot] = child;
        node.count = slot + 1;
        cover.expand(box);
    }
    return at;
}

}  // namespace detail
}  // namespace Unigine
