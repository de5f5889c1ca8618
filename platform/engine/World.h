#pragma once

#include <string>
#include <vector>

#include "platform/engine/Objects.h"

namespace Unigine {

namespace detail {
class WorldLoader;
}

// The loaded world: its name, the nodes handed to it and the queries over
// every live node of the scene.
class World {
public:
    static World* get();

    // The data-relative path without ".world"; "" before the first load.
    const char* getName() const { return name_.c_str(); }
    int isLoaded() const { return loaded_ ? 1 : 0; }
    // Queues the load for the next engine update.
    int load(const char* name);
    // Queries use a box tree brought up to date by the nodes' own changes;
    // this rebuilds it before the next query all the same.
    void refresh();

    // Node files (the nodes' descendants are handed to the world).
    int loadNodes(const char* path, Vector<Ptr<Node>>& nodes);
    // The file's only top node, or a dummy holding its top nodes.
    Ptr<Node> loadNode(const char* path, int cache = 1);
    int saveNode(const char* path, const Ptr<Node>& node, int binary = 0);

    // The nearest object hit by the segment over enabled Intersection surfaces
    // whose IntersectionMask shares a bit with mask; empty on a miss.
    Ptr<Object> getIntersection(const Math::dvec3& p0, const Math::dvec3& p1, int mask,
                                const Ptr<WorldIntersection>& intersection);
    // The same over enabled Collision surfaces whose CollisionMask shares a bit with mask.
    Ptr<Object> getCollisionIntersection(const Math::dvec3& p0, const Math::dvec3& p1, int mask,
                                         const Ptr<WorldIntersection>& intersection);
    // Objects whose world box the segment enters, by entry distance then id.
    int getIntersection(const Math::dvec3& p0, const Math::dvec3& p1, Vector<Ptr<Object>>& objects);
    // Objects whose world box meets the box or the frustum, by id.
    int getIntersection(const Math::WorldBoundBox& box, Vector<Ptr<Node>>& nodes);
    int getIntersection(const Math::WorldBoundFrustum& frustum, Vector<Ptr<Node>>& nodes);

private:
    friend class Node;
    friend class detail::WorldLoader;
    World() = default;
    void keep(const Ptr<Node>& node);
    void forget(Node* node);

    std::string name_;
    std::string pending_;
    bool loadPending_ = false;
    bool loaded_ = false;
    // The node beside its handle: a handle reads empty while its node is
    // being destroyed, and the node's index must still be kept right.
    struct KeptNode {
        Node* node;
        Ptr<Node> handle;
    };
    std::vector<KeptNode> kept_;
};

}  // namespace Unigine
