#include <algorithm>
#include <string>

#include "platform/engine/Players.h"

namespace Unigine {

Editor* Editor::get() {
    static Editor editor;
    return &editor;
}

void Editor::prune() const {
    nodes_.erase(std::remove_if(nodes_.begin(), nodes_.end(), [](const Ptr<Node>& node) { return !node; }), nodes_.end());
}

int Editor::addNode(const Ptr<Node>& node, int recursive) {
    if (!node) return 0;
    if (!isNode(node)) nodes_.push_back(node);
    if (recursive)
        for (int i = 0; i < node->getNumChildren(); ++i) addNode(node->getChild(i), 1);
    return 1;
}

int Editor::removeNode(const Ptr<Node>& node, int recursive) {
    if (!node) return 0;
    if (recursive)
        for (int i = 0; i < node->getNumChildren(); ++i) removeNode(node->getChild(i), 1);
    const auto found = std::find(nodes_.begin(), nodes_.end(), node);
    if (found == nodes_.end()) return 0;
    nodes_.erase(found);
    return 1;
}

Ptr<Node> Editor::getNodeByName(const char* name) const {
    prune();
    for (const Ptr<Node>& node : nodes_)
        if (std::string(node->getName()) == (name ? name : "")) return node;
    return {};
}

Ptr<Node> Editor::getNode(int id) const {
    prune();
    for (const Ptr<Node>& node : nodes_)
        if (node->getID() == id) return node;
    return {};
}

int Editor::isNode(const Ptr<Node>& node) const {
    return node && std::find(nodes_.begin(), nodes_.end(), node) != nodes_.end() ? 1 : 0;
}

int Editor::getNumNodes() const {
    prune();
    return int(nodes_.size());
}

void Editor::clear() {
    std::vector<Ptr<Node>> doomed;
    doomed.swap(nodes_);
    for (Ptr<Node>& node : doomed) node.destroy();
}

}  // namespace Unigine
