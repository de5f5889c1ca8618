/*
 * Implements the scene tree: linking nodes, deriving world transforms and bounds, cloning, and
 * handing nodes to the world and back. A node stores only its transform relative to the node above
 * it, which is its parent or, without one, its placement_; world values are computed on demand by
 * walking up. Parent and child links are plain pointers, so both ends must be updated together,
 * and the destructor cuts them. Changes of place or links go through placementChanged(), which
 * decides whether the scene must be told.
 */
#include "platform/engine/Node.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/World.h"
#include "platform/engine/detail/EngineThread.h"
#include "platform/engine/detail/NodeRegistry.h"
#include "platform/engine/detail/NodeTypes.h"
#include "platform/engine/detail/SceneBounds.h"

namespace Unigine {

namespace {

struct TypeName {
    int type;
    const char* name;
};
constexpr TypeName TYPE_NAMES[] = {
    {Node::NODE_DUMMY, "NodeDummy"},
    {Node::NODE_LAYER, "NodeLayer"},
    {Node::NODE_REFERENCE, "NodeReference"},
    {Node::WORLD_CLUSTER, "WorldCluster"},
    {Node::WORLD_CLUTTER, "WorldClutter"},
    {Node::PLAYER_DUMMY, "PlayerDummy"},
    {Node::PLAYER_SPECTATOR, "PlayerSpectator"},
    {Node::PLAYER_PERSECUTOR, "PlayerPersecutor"},
    {Node::PLAYER_ACTOR, "PlayerActor"},
    {Node::LIGHT_WORLD, "LightWorld"},
    {Node::OBJECT_MESH_STATIC, "ObjectMeshStatic"},
    {Node::OBJECT_MESH_CLUSTER, "ObjectMeshCluster"},
    {Node::OBJECT_MESH_SKINNED, "ObjectMeshSkinned"},
    {Node::OBJECT_MESH_DYNAMIC, "ObjectMeshDynamic"},
    {Node::OBJECT_DYNAMIC, "ObjectDynamic"},
    {Node::OBJECT_WATER_MESH, "ObjectWaterMesh"},
    {Node::OBJECT_TERRAIN, "ObjectTerrain"},
    {Node::OBJECT_SKY, "ObjectSky"},
    {Node::OBJECT_PARTICLES, "ObjectParticles"},
    {Node::OBJECT_TEXT, "ObjectText"},
    {Node::OBJECT_GUI, "ObjectGui"},
    {Node::DECAL_MESH, "DecalMesh"},
};

// The first three columns of a transform are the node's axes in world space, with the scale as
// their length.
Math::dvec3 columnOf(const Math::dmat4& m, int column) {
    return {m.get(0, column), m.get(1, column), m.get(2, column)};
}

}  // namespace

namespace detail {

const char* nodeTypeName(int type) {
    for (const TypeName& entry : TYPE_NAMES)
        if (entry.type == type) return entry.name;
    return "";
}

// The name must not be null, as it is compared as a std::string. Unknown names give -1.
int nodeTypeByName(const char* name) {
    for (const TypeName& entry : TYPE_NAMES)
        if (std::string(entry.name) == name) return entry.type;
    return -1;
}

}  // namespace detail

Node::Node(int type) : type_(type) {
    detail::checkEngineThread("Node::Node()");
    id_ = detail::NodeRegistry::get().addFresh(this);
    placementChanged();
}

Node::~Node() {
    detail::checkEngineThread("Node::~Node()");
    // Comes before the links are cut, because placementChanged() looks at children_. The children
    // aren't deleted: they become parentless and keep their local transforms.
    placementChanged();
    if (parent_) parent_->detachChild(this);
    for (Node* child : children_) child->parent_ = nullptr;
    detail::NodeRegistry::get().remove(id_);
    World::get()->forget(this);
}

const char* Node::getTypeName() const {
    return detail::nodeTypeName(type_);
}

Ptr<Node> Node::getParent() const {
    return parent_ ? Ptr<Node>::of(parent_) : Ptr<Node>();
}

int Node::setParent(const Ptr<Node>& parent) {
    if (!parent) {
        // The local transform is kept when the parent changes, so the node's world position
        // generally moves.
        placementChanged();
        if (parent_) parent_->detachChild(this);
        parent_ = nullptr;
        return 1;
    }
    return parent->addChild(Ptr<Node>::of(this));
}

int Node::addChild(const Ptr<Node>& child) {
    if (!child) return 0;
    // Walking up from this node catches loops: if A holds B, then B.addChild(A) meets A on the way
    // and is refused. A loop would make the recursive and upward walks endless.
    for (const Node* up = this; up; up = up->parent_) {
        if (up == child.get()) {
            Log::error("Node::addChild(): a node can't be a child of itself or of its subtree");
            return 0;
        }
    }
    // Leaving the old parent first keeps a node in one list only; adding a child to its present
    // parent just moves it to the end.
    if (child->parent_) child->parent_->detachChild(child.get());
    child->parent_ = this;
    children_.push_back(child.get());
    child->placementChanged();
    return 1;
}

int Node::removeChild(const Ptr<Node>& child) {
    if (!child || child->parent_ != this) return 0;
    detachChild(child.get());
    child->parent_ = nullptr;
    child->placementChanged();
    return 1;
}

// From the back: children are mostly taken off in the reverse order of their adding.
void Node::detachChild(Node* child) {
    // A reverse iterator's base() is the element after it, so one more step is needed: for b in
    // {a, b, c}, found.base() is c and next(found).base() is b. The child's parent_ is left for
    // the caller to update.
    const auto found = std::find(children_.rbegin(), children_.rend(), child);
    if (found != children_.rend()) children_.erase(std::next(found).base());
}

Ptr<Node> Node::getChild(int num) const {
    if (num < 0 || num >= getNumChildren()) {
        Log::error("Node::getChild(): bad child number %d", num);
        return {};
    }
    return Ptr<Node>::of(children_[num]);
}

int Node::findChild(const char* name) const {
    // Searches direct children and returns the first of equal names. A null name matches a child
    // with an empty name.
    for (int i = 0; i < getNumChildren(); ++i)
        if (children_[i]->name_ == (name ? name : "")) return i;
    return -1;
}

int Node::isEnabledInScene() const {
    // A node counts as enabled only if everything above it is too, including the node that places
    // it when it has no parent.
    for (const Node* up = this; up; up = up->parent_ ? up->parent_ : up->placement_)
        if (!up->enabled_) return 0;
    return 1;
}

Math::dmat4 Node::getWorldTransform() const {
    // The parent takes precedence over placement_. With the parent at x = 10 and a local x of 2,
    // unrotated and unscaled, the world x is 12.
    const Node* above = parent_ ? parent_ : placement_;
    return above ? above->getWorldTransform() * transform_ : transform_;
}

void Node::setWorldTransform(const Math::dmat4& transform) {
    const Node* above = parent_ ? parent_ : placement_;
    // Undoes the transform above: a world x of 12 under a parent at x = 10 is stored as 2. The
    // transform above must be invertible.
    transform_ = above ? Math::inverse(above->getWorldTransform()) * transform : transform;
    placementChanged();
}

void Node::placementChanged() const {
    // Nodes that are no objects, place no others and have no children don't report changes, so
    // moving them costs no scene update.
    const bool placesOthers = type_ == NODE_REFERENCE || type_ == WORLD_CLUSTER || type_ == WORLD_CLUTTER;
    if (isObject() || placesOthers || !children_.empty()) detail::sceneChanged();
}

void Node::setWorldPosition(const Math::dvec3& position) {
    Math::dmat4 world = getWorldTransform();
    world.setTranslate(position);
    setWorldTransform(world);
}

Math::quat Node::getWorldRotation() const {
    return Math::quat(Math::orthonormalize(getWorldTransform()));
}

void Node::setWorldRotation(const Math::quat& rotation, int) {
    const Math::dmat4 world = getWorldTransform();
    const Math::dmat4 turned(rotation);
    Math::dmat4 result = turned;
    for (int column = 0; column < 3; ++column) {
        // The length of the old column is the scale on that axis; multiplying it into the new
        // rotation keeps the node's size. A column (0, 2, 0) scales the new y axis by 2.
        const double length = Math::length(columnOf(world, column));
        for (int row = 0; row < 3; ++row) result.set(row, column, turned.get(row, column) * length);
    }
    result.setTranslate(world.getTranslate());
    setWorldTransform(result);
}

Math::vec3 Node::getWorldDirection(int axis) const {
    if (axis < 0 || axis > 2) {
        Log::error("Node::getWorldDirection(): bad axis %d", axis);
        return {};
    }
    return Math::vec3(Math::normalize(columnOf(getWorldTransform(), axis)));
}

Math::WorldBoundBox Node::getWorldBoundBox() const {
    // The own box is local and must be transformed, while the boxes of children already come back
    // in world space. Disabled children count too.
    Math::WorldBoundBox box = detail::transformBox(getBoundBox(), getWorldTransform());
    for (const Node* child : children_) box.expand(child->getWorldBoundBox());
    return box;
}

Math::WorldBoundSphere Node::getWorldBoundSphere() const {
    const Math::WorldBoundBox box = getWorldBoundBox();
    if (!box.isValid()) return {};
    // The radius is half the box diagonal: a box from (0, 0, 0) to (2, 4, 4) has its centre at (1,
    // 2, 2) and radius 3.
    return {box.getCenter(), Math::length(box.getMax() - box.getCenter())};
}

int Node::setProperty(const char* name) {
    if (!name || !*name) {
        property_ = Ptr<Property>();
        return 1;
    }
    // Assigned before the check, so an unknown name also drops the property set earlier.
    property_ = Properties::get()->findProperty(name);
    if (property_) return 1;
    Log::error("Node::setProperty(): unknown property \"%s\"", name);
    return 0;
}

Ptr<Node> Node::clone() const {
    // copyKind() supplies an object of the right type and copyNodeState() the shared fields. The
    // copy has no parent yet keeps the local transform, so a cloned child stands relative to the
    // world until it is added somewhere.
    Ptr<Node> copy = copyKind();
    copyNodeState(*copy);
    // Links do not own, so the copied children are the world's.
    for (const Node* child : children_) {
        const Ptr<Node> childCopy = child->clone();
        copy->addChild(childCopy);
        childCopy->release();
    }
    return copy;
}

void Node::copyNodeState(Node& to) const {
    // The id, parent and children are left out: the id belongs to one node, and clone() builds the
    // links itself.
    to.name_ = name_;
    to.enabled_ = enabled_;
    to.handled_ = handled_;
    to.transform_ = transform_;
    to.data_ = data_;
    to.property_ = property_;
}

bool Node::loadKind(const Xml&) {
    return true;
}

void Node::release() {
    // Gives the world a Ptr to this node; grab() is the counterpart that makes the world forget
    // it.
    World::get()->keep(Ptr<Node>::of(this));
}

void Node::grab() {
    World::get()->forget(this);
}

Ptr<NodeDummy> NodeDummy::create() {
    return Ptr<NodeDummy>::adopt(new NodeDummy);
}

Ptr<Node> NodeDummy::copyKind() const {
    return create();
}

}  // namespace Unigine
