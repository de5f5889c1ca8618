#pragma once

#include <map>

namespace Unigine {
class Node;
namespace detail {

// Ids of the live nodes: unique, at least 1, fresh ones counting up.
class NodeRegistry {
public:
    static NodeRegistry& get();

    int addFresh(Node* node);
    // Moves node from its id to wanted when that is free; false otherwise.
    bool rekey(Node* node, int from, int wanted);
    void remove(int id);
    Node* find(int id) const;
    // Live nodes by id.
    const std::map<int, Node*>& nodes() const { return nodes_; }

private:
    std::map<int, Node*> nodes_;
    int next_ = 1;
};

}  // namespace detail
}  // namespace Unigine
