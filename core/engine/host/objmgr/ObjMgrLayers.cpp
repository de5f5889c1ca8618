/*
 * Loads and unloads object layers, each holding the nodes of one folder's objmgr.node file under
 * the editor node "objmgr". The folder text is the layer's name and the only record of it, so
 * finding, unloading and refusing a repeated load all depend on callers passing the same text.
 * Loading checks the text, the file and the name before it touches the scene, then reads materials
 * and nodes.
 */
#include "core/engine/host/objmgr/ObjMgrLayers.h"

#include "core/engine/host/api/IZKUNEngineMgr.h"
#include "core/engine/host/objmgr/CZKUNMatFileCall.h"
#include "core/engine/host/objmgr/DataFolderText.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Players.h"
#include "platform/engine/World.h"

namespace ZKSmartUnigine {

namespace {

using Unigine::Editor;
using Unigine::Node;
using Unigine::Ptr;

constexpr const char* kObjMgrName = "objmgr";

// Only direct children are compared, so a node deeper inside a loaded layer is not mistaken for a
// layer of that name.
Ptr<Node> findDirectChild(const Ptr<Node>& parent, const std::string& name) {
    if (!parent) return {};
    for (int i = 0; i < parent->getNumChildren(); ++i) {
        const Ptr<Node> child = parent->getChild(i);
        if (child && name == child->getName()) return child;
    }
    return {};
}

Ptr<Node> findLayer(const std::wstring& folder) {
    return findDirectChild(Editor::get()->getNodeByName(kObjMgrName), CZKTLStrTool::CvtWStrToUtf8(folder));
}

// The editor's "objmgr", made and registered on first use.
Ptr<Node> objMgrNode() {
    if (const Ptr<Node> found = Editor::get()->getNodeByName(kObjMgrName)) return found;
    const Ptr<Node> root = Unigine::NodeDummy::create();
    root->setName(kObjMgrName);
    // Gives up the handle's ownership, so the node lives on in the editor after the handle is
    // gone.
    root->release();
    Editor::get()->addNode(root, 1);
    return root;
}

// The nodes of the file under a new layer; empty when the file cannot be read.
Ptr<Unigine::NodeLayer> loadNodeLayer(const std::string& path) {
    Ptr<Unigine::NodeLayer> layer = Unigine::NodeLayer::create("");
    layer->setFilePath(path.c_str());
    layer->release();
    Unigine::Vector<Ptr<Node>> nodes;
    if (!Unigine::World::get()->loadNodes(path.c_str(), nodes)) {
        // The layer was released above, so it has to be destroyed explicitly when the file cannot
        // be read.
        layer.destroy();
        return {};
    }
    for (const Ptr<Node>& node : nodes) {
        layer->addChild(node);
        // Without this the node's life would stay tied to the handle in the vector, which ends
        // with this function.
        node->release();
    }
    return layer;
}

// Children last to first, then the node itself.
void deleteEditorNodeTree(Ptr<Node> node) {
    if (const Ptr<Node> parent = node->getParent()) parent->removeChild(node);
    // Each child takes itself off this node in its own call, so counting down keeps the remaining
    // indices valid.
    for (int i = node->getNumChildren() - 1; i >= 0; --i) deleteEditorNodeTree(node->getChild(i));
    // Takes ownership back, so that destroy() can delete the node once the editor has let go of
    // it.
    node->grab();
    Editor::get()->removeNode(node, 0);
    node.destroy();
}

}  // namespace

bool LoadObjMgrNode(IZKUNContext* context, const std::wstring& folder) {
    if (!IsInsideFolderText(folder)) {
        Unigine::Log::error("LoadObjMgrNode(): \"%s\" leaves the data folder\n",
                            CZKTLStrTool::CvtWStrToUtf8(folder).c_str());
        return false;
    }
    const std::wstring relative = folder + L"/objmgr.node";
    const std::wstring dataPath = context->GetEngineMgr()->GetDataPath();
    if (!CZKTLFileTool::IsFileExist(dataPath + relative)) return false;
    if (IsObjMgrNodeLoaded(folder)) return false;
    CZKUNMatFileCall materials(context);
    // The materials are read before the nodes, so that they exist when the nodes are loaded.
    CZKTLFileTool::WalkDfsDir(dataPath + folder + L"/", L"*.*", &materials);
    // The engine gets the path relative to the data folder, unlike the file check and the walk
    // above.
    const Ptr<Unigine::NodeLayer> layer = loadNodeLayer(CZKTLStrTool::CvtWStrToUtf8(relative));
    if (!layer) return false;
    // findLayer() compares this name, so it must be the unchanged folder text.
    layer->setName(CZKTLStrTool::CvtWStrToUtf8(folder).c_str());
    Editor::get()->addNode(layer, 1);
    objMgrNode()->addChild(layer);
    return true;
}

void UnloadObjMgrNode(const std::wstring& folder) {
    const Ptr<Node> layer = findLayer(folder);
    // The cast passes over an unknown folder and also a child of that name that is not a layer.
    if (Unigine::NodeLayer::cast(layer)) deleteEditorNodeTree(layer);
}

bool IsObjMgrNodeLoaded(const std::wstring& folder) {
    return bool(findLayer(folder));
}

}  // namespace ZKSmartUnigine
