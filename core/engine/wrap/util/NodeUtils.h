#pragma once

// The player that views the scene and the nodes the layer keeps with the
// engine: nodes it creates are handed to the world at once (HandOverNode) and
// taken back only to be destroyed; its own content lives under the editor
// node "objmgr" and that node's named layers. Texts are UTF-8.
#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Players.h"

namespace ZKSmartUnigine {

// The editor's player while the editor is loaded, else the game's.
Unigine::Ptr<Unigine::Player> GetCurrentPlayer();

// Hands a node the layer created to the world, so it outlives the layer's handles.
void HandOverNode(const Unigine::Ptr<Unigine::Node>& node);
void AddEditorNode(const Unigine::Ptr<Unigine::Node>& node);
// Detaches the node, deletes its children from the last to the first, takes it
// out of the editor and destroys it.
void DeleteEditorNodeTree(const Unigine::Ptr<Unigine::Node>& node);
// The same for a node the editor does not hold (its children go through
// DeleteEditorNodeTree).
void DeleteNodeTree(const Unigine::Ptr<Unigine::Node>& node);

// The first direct child of that exact name (case-sensitive); empty without one.
Unigine::Ptr<Unigine::Node> FindChildNode(const std::string& name, const Unigine::Ptr<Unigine::Node>& parent);

// A layer named after the node file holding the file's top nodes; empty when
// the file cannot be read.
Unigine::Ptr<Unigine::NodeLayer> LoadNodeLayer(const std::string& path);

// A fresh engine mesh holding a copy of the cluster's mesh; empty for no cluster.
Unigine::Ptr<Unigine::Mesh> CopyClusterMesh(const Unigine::Ptr<Unigine::ObjectMeshCluster>& cluster);

// "objmgr", made on first use.
Unigine::Ptr<Unigine::Node> GetObjMgrNode();
// The direct child of "objmgr" of that name, made on first use.
Unigine::Ptr<Unigine::Node> GetObjMgrLayer(const std::string& name);

}  // namespace ZKSmartUnigine
