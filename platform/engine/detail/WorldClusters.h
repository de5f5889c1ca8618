#pragma once

#include <string>
#include <vector>

#include "platform/engine/Node.h"

namespace Unigine {

// Node files placed many times: one NodeReference per file (not a child,
// placed by this node) and instances naming a reference by number with a
// transform in this node's space.
class WorldInstances : public Node {
public:
    ~WorldInstances() override;

    int getNumReferences() const { return int(references_.size()); }
    // Empty for a bad number (logged).
    Ptr<NodeReference> getReference(int num) const;
    int getNumInstances() const { return int(instances_.size()); }

    // Adds a "reference" element per file and an "instance" element
    // (ref = number; rows 0-2 of the transform) per instance.
    int saveXml(const Ptr<Xml>& xml) const override;

protected:
    explicit WorldInstances(int type) : Node(type) {}
    bool loadKind(const Xml& xml) override;
    void copyInstances(WorldInstances& to) const;

private:
    void addReference(const char* path);

    struct Instance {
        int reference;
        Math::dmat4 transform;
    };
    std::vector<Ptr<NodeReference>> references_;
    std::vector<Instance> instances_;
};

class WorldCluster : public WorldInstances {
public:
    static Ptr<WorldCluster> create() { return Ptr<WorldCluster>::adopt(new WorldCluster); }
    static Ptr<WorldCluster> cast(const Ptr<Node>& node) { return node.dynamicAs<WorldCluster>(); }

protected:
    WorldCluster() : WorldInstances(WORLD_CLUSTER) {}
    Ptr<Node> copyKind() const override;
};

// Like a cluster; the instances are scattered over a region when drawn.
class WorldClutter : public WorldInstances {
public:
    static Ptr<WorldClutter> create() { return Ptr<WorldClutter>::adopt(new WorldClutter); }
    static Ptr<WorldClutter> cast(const Ptr<Node>& node) { return node.dynamicAs<WorldClutter>(); }

protected:
    WorldClutter() : WorldInstances(WORLD_CLUTTER) {}
    Ptr<Node> copyKind() const override;
};

}  // namespace Unigine
