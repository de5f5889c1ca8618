#pragma once

// The texts the editor plug-in shares between its classes and with the other
// plug-ins: registry names of managers, the keys of the tree items' record
// and of a component's device binding. Compared exactly, case included.

#include "plugins/editor/comptree/CompTreeKeys.h"

namespace Terrix {

// The editor's own managers, in start-up order; the names of the component
// manager, the SDK bridge and the view controllers come with the tree keys.
inline const char* const kPosTranslateMgrName = "POSTRANSLATE_MGR";
inline const char* const kCompArrayMgrName = "COMPARRAY_MGR";
inline const char* const kVxmConvertMgrName = "VXMConvertMgr";
inline const char* const kZkgConvertMgrName = "ZKGConvertMgr";
inline const char* const kIpcMgrName = "IPC_MGR";
inline const char* const kEditorContextMgrName = "EDITORCONTEXT_MGR";
inline const char* const kSelectorMgrName = "SELECTOR_MGR";

// Managers of the business framework the editor looks up by name.
inline const char* const kBizSceneMgrName = "BIZSCENEMGR";
inline const char* const kProjectProxyMgrName = "PROJECTPROXYMGR";
inline const char* const kBizUndoRedoMgrName = "BIZUNDOREDOMGR";
inline const char* const kFloorInfoMgrName = "FloorInfoMgr";

// The keys of a tree item's record (stored under kItemRecordRole).
inline const char* const kItemText = "text1";
inline const char* const kItemGuid = "text2";
inline const char* const kItemImage = "image1";
inline const char* const kItemNodeType = "nodeType";
inline const char* const kItemBimGuid = "bimGuid";
inline const char* const kItemBimModeComp = "bimModeComp";
inline const char* const kItemGisIndex = "gisIndex";
inline const char* const kItemCloneDescendant = "CloneDescendant";
// Values of "nodeType".
inline const char* const kNodeItem = "item";
inline const char* const kNodeBimProj = "bimProj";
inline const char* const kNodeVxmProj = "vxmProj";

// A component's device binding: the parameter holding one JSON object, and its keys.
inline const char* const kSdkPropertys = "SDK_Propertys";
inline const char* const kSdkLogoId = "SDK_LogoID";
inline const char* const kSdkDeviceObject = "SDK_DeviceObject";

}  // namespace Terrix
