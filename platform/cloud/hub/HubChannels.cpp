#include "platform/cloud/hub/HubChannels.h"

#include "platform/cloud/store/Store.h"

namespace LocalCloud {

bool ClaimHubChannel(Store& store, const std::string& channel, std::int64_t enterpriseId)
{
    store.Prepare("INSERT OR IGNORE INTO hub_channels(name, enterprise_id) VALUES(?, ?)")
        .BindAll(channel, enterpriseId)
        .Run();
    auto owner = store.Prepare("SELECT enterprise_id FROM hub_channels WHERE name = ?");
    owner.BindAll(channel);
    return owner.Step() && owner.Int(0) == enterpriseId;
}

} // namespace LocalCloud
