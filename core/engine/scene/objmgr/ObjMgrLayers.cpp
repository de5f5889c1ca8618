/*
 * Keeps no record of loaded layers: a folder counts as loaded when the editor node "objmgr" has a
 * child named with the folder's UTF-8 text. LoadObjMgrNode gives the layer that name, and the
 * unload and loaded checks find it again through the same lookup, so a layer renamed in the editor
 * loses its tie to the folder.
 */
#include "core/engine/scene/objmgr/ObjMgrLayers.h"

#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/objmgr/CZKUNMatFileCall.h"
#include "core/engine/wrap/util/DataFolderText.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Players.h"

namespace ZKSmartUnigine {

namespace {

using Unigine::Node;
using Unigine::Ptr;

Ptr<Node> findLayer(const std::wstring& folder) {
    return FindChildNode(CZKTLStrTool::CvtWStrToUtf8(folder), Unigine::Editor::get()->getNodeByName("objmgr"));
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
    // The walk runs before the node file is read, so the folder's materials are registered by the
    // time the layer's nodes are loaded.
    CZKUNMatFileCall materials(context);
    CZKTLFileTool::WalkDfsDir(dataPath + folder + L"/", L"*.*", &materials);
    const Ptr<Unigine::NodeLayer> layer = LoadNodeLayer(CZKTLStrTool::CvtWStrToUtf8(relative));
    if (!layer) return false;
    // findLayer compares this name; without it a second load would add the layer again and
    // unloading would not find it.
    layer->setName(CZKTLStrTool::CvtWStrToUtf8(folder).c_str());
    AddEditorNode(layer);
    GetObjMgrNode()->addChild(layer);
    return true;
}

void UnloadObjMgrNode(const std::wstring& folder) {
    const Ptr<Node> layer = findLayer(folder);
    if (Unigine::NodeLayer::cast(layer)) DeleteEditorNodeTree(layer);
}

bool IsObjMgrNodeLoaded(const std::wstring& folder) {
    return bool(findLayer(folder));
}

}  // namespace ZKSmartUnigine
