#pragma once

#include <string>

namespace ZKSmartDB {
class CZKDBProjMgr;
}

namespace ZKSmartDB::testing {

// Points the manager at the service, logged in as the user "demo", with
// store heartbeats and extraction polls of milliseconds and no update when a
// project opens.
void ConnectManager(CZKDBProjMgr& mgr, const std::string& serviceUrl);

}  // namespace ZKSmartDB::testing
