#include "platform/engine/detail/WorldIndex.h"

#include <algorithm>

#include "platform/engine/Objects.h"
#include "platform/engine/detail/NodeRegistry.h"

namespace Unigine {
namespace detail {

namespace {

constexpr int LEAF_ENTRIES = 4;

// Counts scene changes; plain so that nodes outliving the index may still count.
unsigned long long sceneRevision = 1;

}  // namespace

void sceneChanged() {
    ++sceneRevision;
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
    entries_.clear();
    nodes_.clear();
    for (const auto& [id, node] : NodeRegistry::get().nodes()) {
        if (!node->isObject() || !node->isEnabledInScene()) continue;
        auto* object = static_cast<Object*>(node);
        const Math::dmat4 transform = object->getWorldTransform();
        const Math::WorldBoundBox box = transformBox(object->getBoundBox(), transform);
        if (box.isValid()) entries_.push_back({box, transform, object});
    }
    if (!entries_.empty()) build(0, int(entries_.size()));
}

int WorldIndex::build(int begin, int end) {
    const int at = int(nodes_.size());
    nodes_.emplace_back();
    Math::WorldBoundBox box, centres;
    for (int i = begin; i < end; ++i) {
        box.expand(entries_[size_t(i)].box);
        centres.expand(entries_[size_t(i)].box.getCenter());
    }
    nodes_[size_t(at)].box = box;
    if (end - begin <= LEAF_ENTRIES) {
        nodes_[size_t(at)].first = begin;
        nodes_[size_t(at)].count = end - begin;
        return at;
    }
    // Halves along the longest side of the centres' box.
    const Math::dvec3 extent = centres.maximum - centres.minimum;
    const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
    const int middle = begin + (end - begin) / 2;
    std::nth_element(entries_.begin() + begin, entries_.begin() + middle, entries_.begin() + end,
                     [axis](const Entry& a, const Entry& b) { return a.box.getCenter()[axis] < b.box.getCenter()[axis]; });
    build(begin, middle);
    const int second = build(middle, end);
    nodes_[size_t(at)].first = second;
    return at;
}

}  // namespace detail
}  // namespace Unigine
