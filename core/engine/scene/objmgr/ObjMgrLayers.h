#pragma once

// Object-manager layers: "<folder>/objmgr.node" below the engine data path,
// loaded as a node layer named with the folder text and shown as a direct
// child of the editor node "objmgr". The folder text is the layer's identity.
#include <string>

#include "core/engine/api/IZKUNContext.h"

namespace ZKSmartUnigine {

// Registers the folder's materials, then loads its layer. False for a folder
// text that would leave the data path, a missing file, a layer loaded already
// and a file that cannot be read (its materials stay registered).
bool LoadObjMgrNode(IZKUNContext* context, const std::wstring& folder);
// Deletes the layer and its nodes; nothing when the folder is not loaded.
void UnloadObjMgrNode(const std::wstring& folder);
bool IsObjMgrNodeLoaded(const std::wstring& folder);

}  // namespace ZKSmartUnigine
