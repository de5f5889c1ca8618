/*
 * Holds the one World, which notes which world to load, keeps nodes alive through the pointers in
 * kept_, and passes node files to the reader and writer. A kept node stores its own place in
 * kept_, so keep() and forget() need no search.
 */
#include "platform/engine/World.h"

#include <algorithm>

#include "platform/engine/detail/NodeFile.h"

namespace Unigine {

World* World::get() {
    // Never destroyed, like the node registry: the nodes it keeps at exit stay.
    static World* world = new World;
    return world;
}

void World::refresh() {
    detail::sceneChanged();
}

// Only notes the request: 1 means accepted, not loaded, and a later call replaces a name still
// pending.
int World::load(const char* name) {
    if (!name || !*name) {
        Log::error("World::load(): no world name");
        return 0;
    }
    pending_ = name;
    loadPending_ = true;
    return 1;
}

void World::keep(const Ptr<Node>& node) {
    if (!node || node->keptIndex_ >= 0) return;
    node->keptIndex_ = int(kept_.size());
    kept_.push_back({node.get(), node});
}

// The last entry takes the place of the forgotten one.
void World::forget(Node* node) {
    // keptIndex_ is negative for a node not kept.
    const int index = node->keptIndex_;
    if (index < 0) return;
    node->keptIndex_ = -1;
    KeptNode last = std::move(kept_.back());
    kept_.pop_back();
    if (size_t(index) == kept_.size()) return;
    last.node->keptIndex_ = index;
    // Overwriting drops the forgotten node's pointer, so it comes last, when the indices already
    // agree.
    kept_[size_t(index)] = std::move(last);
}

int World::loadNodes(const char* path, Vector<Ptr<Node>>& nodes) {
    return detail::readNodesFile(path, nodes) ? 1 : 0;
}

// A file with several roots comes back under one new dummy node.
Ptr<Node> World::loadNode(const char* path, int) {
    std::vector<Ptr<Node>> roots;
    if (!detail::readNodesFile(path, roots) || roots.empty()) return {};
    if (roots.size() == 1) return roots[0];
    Ptr<Node> holder = NodeDummy::create();
    for (const Ptr<Node>& root : roots) {
        holder->addChild(root);
        root->release();
    }
    return holder;
}

int World::saveNode(const char* path, const Ptr<Node>& node, int) {
    if (!node) {
        Log::error("World::saveNode(): no node");
        return 0;
    }
    return detail::writeNodesFile(path, {node}) ? 1 : 0;
}

}  // namespace Unigine
