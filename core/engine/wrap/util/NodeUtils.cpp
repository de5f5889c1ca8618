/*
 * Creates, finds and destroys scene nodes while keeping ownership balanced between the engine and
 * the handles here. Creation releases a node to the world, and deletion grabs it back just before
 * destroying it. The lookup functions for "objmgr" and its layers build on the same creation
 * helper, so repeated calls find the node made earlier.
 */
#include "core/engine/wrap/util/NodeUtils.h"

#include "platform/engine/World.h"

using Unigine::Editor;
using Unigine::Node;
using Unigine::NodeDummy;
using Unigine::NodeLayer;
using Unigine::Ptr;

namespace ZKSmartUnigine {

namespace {

constexpr const char* kObjMgrName = "objmgr";

// Both delete functions start here; together with DeleteEditorNodeTree this recurses through the
// whole subtree, children before parents.
void detachAndDeleteChildren(const Ptr<Node>& node) {
    if (const Ptr<Node> parent = node->getParent()) parent->removeChild(node);
    // Each deletion takes the child out of this node's list. Counting down keeps the remaining
    // indices valid; counting up would skip children.
    for (int i = node->getNumChildren() - 1; i >= 0; --i) DeleteEditorNodeTree(node->getChild(i));
}

Ptr<Node> createEditorDummy(const std::string& name) {
    Ptr<Node> dummy = NodeDummy::create();
    dummy->setName(name.c_str());
    HandOverNode(dummy);
    AddEditorNode(dummy);
    return dummy;
}

}  // namespace

Ptr<Unigine::Player> GetCurrentPlayer() {
    if (Editor::get()->isLoaded()) return Editor::get()->getPlayer();
    return Unigine::Game::get()->getPlayer();
}

void HandOverNode(const Ptr<Node>& node) {
    if (node) node->release();
}

void AddEditorNode(const Ptr<Node>& node) { Editor::get()->addNode(node, 1); }

void DeleteEditorNodeTree(const Ptr<Node>& node) {
    if (!node) return;
    detachAndDeleteChildren(node);
    // The parameter is a const reference, so destroy works on a local handle, after grab has taken
    // back the ownership given up by HandOverNode.
    Ptr<Node> doomed = node;
    doomed->grab();
    Editor::get()->removeNode(doomed, 0);
    doomed.destroy();
}

void DeleteNodeTree(const Ptr<Node>& node) {
    if (!node) return;
    detachAndDeleteChildren(node);
    Ptr<Node> doomed = node;
    doomed->grab();
    doomed.destroy();
}

Ptr<Node> FindChildNode(const std::string& name, const Ptr<Node>& parent) {
    if (!parent) return Ptr<Node>();
    for (int i = 0; i < parent->getNumChildren(); ++i) {
        const Ptr<Node> child = parent->getChild(i);
        if (child && name == child->getName()) return child;
    }
    return Ptr<Node>();
}

Ptr<NodeLayer> LoadNodeLayer(const std::string& path) {
    // Made without a path, so that the file is read once, here.
    Ptr<NodeLayer> layer = NodeLayer::create("");
    if (!layer) return layer;
    layer->setName(path.c_str());
    layer->setFilePath(path.c_str());
    // Handed over before the load, so that the grab in DeleteNodeTree also matches when loading
    // fails.
    HandOverNode(layer);
    Unigine::Vector<Ptr<Node>> nodes;
    if (!Unigine::World::get()->loadNodes(path.c_str(), nodes)) {
        DeleteNodeTree(layer);
        return Ptr<NodeLayer>();
    }
    for (const Ptr<Node>& node : nodes) {
        // Each node gets its parent first and is then released to the world.
        layer->addChild(node);
        HandOverNode(node);
    }
    return layer;
}

Ptr<Unigine::Mesh> CopyClusterMesh(const Ptr<Unigine::ObjectMeshCluster>& cluster) {
    const Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
    if (cluster) cluster->getMesh(mesh);
    return mesh;
}

Ptr<Node> GetObjMgrNode() {
    if (Ptr<Node> root = Editor::get()->getNodeByName(kObjMgrName)) return root;
    return createEditorDummy(kObjMgrName);
}

Ptr<Node> GetObjMgrLayer(const std::string& name) {
    const Ptr<Node> root = GetObjMgrNode();
    // Only direct children of the root count; a node of this name elsewhere in the scene does not
    // stop a new layer from being made.
    if (Ptr<Node> layer = FindChildNode(name, root)) return layer;
    Ptr<Node> layer = createEditorDummy(name);
    root->addChild(layer);
    return layer;
}

}  // namespace ZKSmartUnigine
