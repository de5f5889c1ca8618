/*
 * Holds the registry names in one place, so that lookups share a constant instead of repeating a
 * string; inline gives the whole program one definition.
 */
#pragma once

namespace BIZHUB {

// Registry names of the plug-in's managers.
inline const char* const kBizMgrName = "BIZHOST_MGR";
inline const char* const kBizSceneMgrName = "BIZSCENEMGR";
inline const char* const kNetworkMgrName = "CIMNETWORK_MGR";
inline const char* const kMessageBoxMgrName = "MessageBoxMgr";
inline const char* const kFloorInfoMgrName = "FloorInfoMgr";
inline const char* const kBizVirObjMgrName = "BizVirObjMgr";

}  // namespace BIZHUB
