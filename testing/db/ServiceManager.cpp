/*
 * Prepares a project manager for tests against a service: the open and timing settings come first,
 * then the address and request prefix, and the token login last, once both are in place.
 */
#include "testing/db/ServiceManager.h"

#include "core/db/project/CZKDBProjMgr.h"
#include "testing/db/CloudClientFixture.h"

namespace ZKSmartDB::testing {

void ConnectManager(CZKDBProjMgr& mgr, const std::string& serviceUrl)
{
    mgr.SetUpdateOnOpen(false);
    SZKDBStoreTimings fast;
    fast.heartbeat = std::chrono::milliseconds(20);
    fast.extractPoll = std::chrono::milliseconds(5);
    mgr.SetStoreTimings(fast);
    mgr.GetNetAccess()->AccessUrl(Wide(serviceUrl));
    mgr.GetNetAccess()->SetReqPrex(L"/v1.0/service");
    mgr.GetNetAccess()->LoginByToken(Wide(CloudClientTest::demoToken));
}

}  // namespace ZKSmartDB::testing
