#pragma once

#include <cstdint>
#include <string>

namespace LocalCloud {

class Store;

// A hub channel belongs to the enterprise that used it first. True when the
// channel is the enterprise's (claimed now when no enterprise had it and the
// enterprise holds fewer than `limit` channels). The caller holds the store lock.
bool ClaimHubChannel(Store& store, const std::string& channel, std::int64_t enterpriseId, std::int64_t limit);

} // namespace LocalCloud
