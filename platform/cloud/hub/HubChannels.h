#pragma once

#include <cstdint>
#include <string>

namespace LocalCloud {

class Store;

// A hub channel belongs to the enterprise that used it first. True when the
// channel is the enterprise's (claimed now when no enterprise had it). The
// caller holds the store lock.
bool ClaimHubChannel(Store& store, const std::string& channel, std::int64_t enterpriseId);

} // namespace LocalCloud
