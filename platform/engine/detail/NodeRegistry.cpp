#include "platform/engine/detail/NodeRegistry.h"

namespace Unigine {
namespace detail {

NodeRegistry& NodeRegistry::get() {
    // Never destroyed: nodes still held at exit may go after it otherwise.
    static NodeRegistry* registry = new NodeRegistry;
    return *registry;
}

int NodeRegistry::addFresh(Node* node) {
    while (nodes_.count(next_)) ++next_;
    nodes_[next_] = node;
    return next_++;
}

bool NodeRegistry::rekey(Node* node, int from, int wanted) {
    if (wanted < 1 || nodes_.count(wanted)) return false;
    nodes_.erase(from);
    nodes_[wanted] = node;
    return true;
}

void NodeRegistry::remove(int id) { nodes_.erase(id); }

Node* NodeRegistry::find(int id) const {
    const auto found = nodes_.find(id);
    return found == nodes_.end() ? nullptr : found->second;
}

}  // namespace detail
}  // namespace Unigine
