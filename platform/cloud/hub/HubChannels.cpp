/*
 * Looks up a channel's owner and, when there is none, records the enterprise if it is under its
 * limit. An enterprise at its limit still keeps the channels it has.
 */
#include "platform/cloud/hub/HubChannels.h"

#include "platform/cloud/store/Store.h"

namespace LocalCloud {

bool ClaimHubChannel(Store& store, const std::string& channel, std::int64_t enterpriseId, std::int64_t limit)
{
    {
        auto owner = store.Prepare("SELECT enterprise_id FROM hub_channels WHERE name = ?");
        owner.BindAll(channel);
        if (owner.Step())
            return owner.Int(0) == enterpriseId;
    }
    auto held = store.Prepare("SELECT COUNT(*) FROM hub_channels WHERE enterprise_id = ?");
    held.BindAll(enterpriseId);
    // With a limit of 2, a third channel is refused.
    if (!held.Step() || held.Int(0) >= limit)
        return false;
    store.Prepare("INSERT INTO hub_channels(name, enterprise_id) VALUES(?, ?)").BindAll(channel, enterpriseId).Run();
    return true;
}

} // namespace LocalCloud
