#pragma once

#include <cpprest/json.h>

#include <cstdint>
#include <mutex>
#include <string>

namespace LocalCloud {

// Settings that tests change at run time (admin "config" route and seeds).
struct ServiceSettings
{
    std::int64_t extractPolls = 0;
    std::int64_t extractDelayMs = 0;
    bool extractFail = false;
    // What an extraction may inflate a store file to (it also keeps to a
    // third of the data folder's free space).
    std::int64_t extractLimitBytes = 16ll * 1024 * 1024 * 1024;
    std::int64_t staleUploadSeconds = 60;
    std::string vxmMode = "timed";
    std::int64_t vxmSeconds = 6;
    // How long one run of the console converter may take.
    std::int64_t vxmTimeoutSeconds = 3600;
    std::int64_t tokenTtlSeconds = 12 * 3600;
    std::int64_t sessionIdleSeconds = 7200;
    std::int64_t urlTtlSeconds = 3600;
    // Hub sockets: the ping interval (a socket that answers none for two is
    // closed), what may wait unsent for one socket, and how many may be open.
    std::int64_t hubPingMs = 30000;
    std::int64_t hubQueueBytes = 8 << 20;
    std::int64_t hubSocketsPerPrincipal = 64;
    std::int64_t hubSockets = 1024;
    // How many channel names one enterprise may hold.
    std::int64_t hubChannelsPerEnterprise = 256;
};

class ServiceConfig
{
public:
    ServiceSettings Get() const;
    // Applies the members present in the object; on a bad one changes nothing
    // and returns false with the reason.
    bool Apply(const web::json::value& changes, std::string& error);

private:
    mutable std::mutex mutex_;
    ServiceSettings settings_;
};

} // namespace LocalCloud
