#pragma once

#include <cstdint>
#include <string>

namespace LocalCloud {

// Who a request acts for. Ids are 0 when absent.
struct Principal
{
    std::int64_t userId = 0;
    std::string userName;
    std::string appId;
    std::int64_t enterpriseId = 0;
    std::int64_t sessionId = 0;

    // For the request log: the user's name, else the application id.
    std::string Name() const { return userName.empty() ? appId : userName; }
};

} // namespace LocalCloud
