/*
 * Keeps the nodes known to the editor twice: in a list in the order they were added, and in an
 * index by id. Entries whose node is gone are dropped lazily, by prune() before counting or
 * searching by name, and by getNode() when their id is asked for.
 */
#include <algorithm>
#include <string>

#include "platform/engine/Players.h"

namespace Unigine {

Editor* Editor::get() {
    // Never destroyed, like the world and the node registry: nodes still held
    // at exit must not outlive the registry they leave.
    static Editor* editor = new Editor;
    return editor;
}

void Editor::prune() const {
    nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(), [](const Ptr<Node>& node) { return !node; }), nodes_.end());
}

int Editor::addNode(const Ptr<Node>& node, int recursive) {
    if (!node) return 0;
    if (!isNode(node)) {
        nodes_.push_back(node);
        byId_[node->getID()] = node;
    }
    // Children are visited even if the node itself was listed already.
    if (recursive)
        for (int i = 0; i < node->getNumChildren(); ++i) addNode(node->getChild(i), 1);
    return 1;
}

int Editor::removeNode(const Ptr<Node>& node, int recursive) {
    if (!node) return 0;
    // Children go before the node's own check, so listed children of an unlisted parent are
    // removed too.
    if (recursive)
        for (int i = 0; i < node->getNumChildren(); ++i) removeNode(node->getChild(i), 1);
    if (!isNode(node)) return 0;
    byId_.erase(node->getID());
    nodes_.erase(std::find(nodes_.begin(), nodes_.end(), node));
    return 1;
}

Ptr<Node> Editor::getNodeByName(const char* name) const {
    prune();
    for (const Ptr<Node>& node : nodes_)
        if (std::string(node->getName()) == (name ? name : "")) return node;
    return {};
}

Ptr<Node> Editor::getNode(int id) const {
    const auto found = byId_.find(id);
    if (found == byId_.end()) return {};
    // An entry counts only while its node lives and still has the id it was filed under.
    if (found->second && found->second->getID() == id) return found->second;
    byId_.erase(found);
    return {};
}

int Editor::isNode(const Ptr<Node>& node) const {
    return node && getNode(node->getID()) == node ? 1 : 0;
}

int Editor::getNumNodes() const {
    prune();
    return int(nodes_.size());
}

void Editor::clear() {
    std::vector<Ptr<Node>> doomed;
    // Both containers are emptied first, so code run by destroy() finds no half-cleared list.
    // Going backwards takes children added by a recursive addNode() before their parent.
    doomed.swap(nodes_);
    byId_.clear();
    for (auto node = doomed.rbegin(); node != doomed.rend(); ++node) node->destroy();
}

}  // namespace Unigine
