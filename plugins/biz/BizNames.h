#pragma once

namespace BIZHUB {

// Registry names of the plug-in's managers.
inline const char* const kBizMgrName = "BIZHOST_MGR";
inline const char* const kNetworkMgrName = "CIMNETWORK_MGR";
inline const char* const kMessageBoxMgrName = "MessageBoxMgr";

}  // namespace BIZHUB
