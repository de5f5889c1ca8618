#pragma once

#include <string>
#include <vector>

#include "platform/engine/Base.h"
#include "platform/engine/MathLib.h"
#include "platform/engine/Properties.h"
#include "platform/engine/Xml.h"

namespace Unigine {

namespace detail {
struct NodeFileAccess;
class WorldLoader;
// Puts the world's query index out of date.
void sceneChanged();
}

// A scene node. Every live node is in the scene; parent links do not own, so a
// node lives while a handle or the world (release) holds it. Deleting a node
// detaches it, makes its children roots and unregisters its id.
class Node : public detail::SelfHandle {
public:
    enum {
        NODE_DUMMY = 0,
        NODE_LAYER = 1,
        NODE_REFERENCE = 2,
        WORLD_CLUSTER = 10,
        WORLD_CLUTTER = 11,
        PLAYER_DUMMY = 20,
        PLAYER_SPECTATOR = 21,
        PLAYER_PERSECUTOR = 22,
        PLAYER_ACTOR = 23,
        LIGHT_WORLD = 30,
        OBJECT_MESH_STATIC = 40,
        OBJECT_MESH_CLUSTER = 41,
        OBJECT_MESH_SKINNED = 42,
        OBJECT_MESH_DYNAMIC = 43,
        OBJECT_DYNAMIC = 44,
        OBJECT_WATER_MESH = 45,
        OBJECT_TERRAIN = 46,
        OBJECT_SKY = 47,
        OBJECT_PARTICLES = 48,
        OBJECT_TEXT = 49,
        OBJECT_GUI = 50,
        DECAL_MESH = 60,
    };

    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    int getID() const { return id_; }
    int getType() const { return type_; }
    // The class name ("ObjectMeshStatic").
    const char* getTypeName() const;
    const char* getName() const { return name_.c_str(); }
    void setName(const char* name) { name_ = name ? name : ""; }

    Ptr<Node> getParent() const;
    // Moves node under this one (out of its old parent); refuses this node or an ancestor.
    int setParent(const Ptr<Node>& parent);
    int addChild(const Ptr<Node>& child);
    int removeChild(const Ptr<Node>& child);
    int getNumChildren() const { return int(children_.size()); }
    Ptr<Node> getChild(int num) const;
    int findChild(const char* name) const;

    // The node's own flag; it is hit and drawn while it and its ancestors are enabled.
    void setEnabled(int enabled) {
        enabled_ = enabled != 0;
        placementChanged();
    }
    int isEnabled() const { return enabled_ ? 1 : 0; }
    int isEnabledInScene() const;

    void setTransform(const Math::dmat4& transform) {
        transform_ = transform;
        placementChanged();
    }
    const Math::dmat4& getTransform() const { return transform_; }
    void setWorldTransform(const Math::dmat4& transform);
    Math::dmat4 getWorldTransform() const;
    void setPosition(const Math::dvec3& position) {
        transform_.setTranslate(position);
        placementChanged();
    }
    Math::dvec3 getPosition() const { return transform_.getTranslate(); }
    void setWorldPosition(const Math::dvec3& position);
    Math::dvec3 getWorldPosition() const { return getWorldTransform().getTranslate(); }
    Math::quat getWorldRotation() const;
    // Keeps the world position and scale.
    void setWorldRotation(const Math::quat& rotation, int identity = 0);
    // World direction of a local axis (0 x, 1 y, 2 z).
    Math::vec3 getWorldDirection(int axis = 1) const;

    // Own geometry, local; invalid without any.
    virtual Math::BoundBox getBoundBox() const { return {}; }
    // The subtree's geometry in world space.
    Math::WorldBoundBox getWorldBoundBox() const;
    Math::WorldBoundSphere getWorldBoundSphere() const;

    void setData(const char* data) { data_ = data ? data : ""; }
    const char* getData() const { return data_.c_str(); }
    // Empty name clears it; an unknown name is logged and clears it.
    int setProperty(const char* name);
    Ptr<Property> getProperty() const { return property_; }
    void setHandled(int handled) { handled_ = handled != 0; }
    int isHandled() const { return handled_ ? 1 : 0; }

    int isObject() const { return type_ >= OBJECT_MESH_STATIC && type_ <= OBJECT_GUI; }
    int isPlayer() const { return type_ >= PLAYER_DUMMY && type_ <= PLAYER_ACTOR; }
    int isLight() const { return type_ == LIGHT_WORLD; }

    // A copy of the subtree with new ids; the copies are released to nobody.
    Ptr<Node> clone() const;
    // Writes this node (not its children) as a "node" element; 0 when the kind
    // cannot be written.
    virtual int saveXml(const Ptr<Xml>& xml) const;

    // Hands the node to the world (kept until destroyed or the world unloads).
    void release();
    // Takes it back from the world.
    void grab();

protected:
    explicit Node(int type);
    // Reads the kind's own elements of a "node" element; the common ones are read already.
    virtual bool loadKind(const Xml& xml);
    // A fresh node of the same kind with this one's own state (not children).
    virtual Ptr<Node> copyKind() const = 0;
    void copyNodeState(Node& to) const;
    // The node whose world transform places this one when it has no parent.
    void setPlacement(const Node* node) {
        placement_ = node;
        placementChanged();
    }
    // Kinds call this when their own box may have changed.
    void boundsChanged() const { detail::sceneChanged(); }

private:
    friend struct detail::NodeFileAccess;
    friend class World;
    friend class detail::WorldLoader;
    friend class NodeReference;
    friend class WorldInstances;
    void detachChild(Node* child);
    // Tells the world's queries that the node moved, was switched or changed
    // parent, when that can move or switch an object.
    void placementChanged() const;

    int id_ = 0;
    int type_;
    std::string name_;
    bool enabled_ = true;
    bool handled_ = false;
    Math::dmat4 transform_;
    std::string data_;
    Ptr<Property> property_;
    Node* parent_ = nullptr;
    const Node* placement_ = nullptr;
    std::vector<Node*> children_;
    // Where the world keeps the node's handle; -1 while the world does not.
    int keptIndex_ = -1;
};

class NodeDummy : public Node {
public:
    static Ptr<NodeDummy> create();
    static Ptr<NodeDummy> cast(const Ptr<Node>& node) { return node.dynamicAs<NodeDummy>(); }

protected:
    NodeDummy() : Node(NODE_DUMMY) {}
    Ptr<Node> copyKind() const override;
};

// A node whose children are kept in a node file of their own.
class NodeLayer : public Node {
public:
    // Named after the path; the file's nodes become its children when it exists.
    static Ptr<NodeLayer> create(const char* path);
    static Ptr<NodeLayer> cast(const Ptr<Node>& node) { return node.dynamicAs<NodeLayer>(); }

    void setFilePath(const char* path) { path_ = path ? path : ""; }
    const char* getFilePath() const { return path_.c_str(); }
    int saveXml(const Ptr<Xml>& xml) const override;

protected:
    NodeLayer() : Node(NODE_LAYER) {}
    bool loadKind(const Xml& xml) override;
    Ptr<Node> copyKind() const override;

private:
    void loadChildren();

    std::string path_;
};

// A node that shows the nodes of another node file, placed by its own transform.
class NodeReference : public Node {
public:
    static Ptr<NodeReference> create(const char* path);
    static Ptr<NodeReference> cast(const Ptr<Node>& node) { return node.dynamicAs<NodeReference>(); }
    ~NodeReference() override;

    const char* getFilePath() const { return path_.c_str(); }
    // The loaded root: not a child, placed at this node's world transform.
    Ptr<Node> getReference() const { return root_; }
    int saveXml(const Ptr<Xml>& xml) const override;

protected:
    NodeReference() : Node(NODE_REFERENCE) {}
    bool loadKind(const Xml& xml) override;
    Ptr<Node> copyKind() const override;

private:
    void load(const char* path);

    std::string path_;
    Ptr<Node> root_;
};

}  // namespace Unigine

#include "platform/engine/detail/WorldClusters.h"
