#pragma once

#include <cpprest/json.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/cloud/http/CloudRequest.h"
#include "platform/cloud/http/Principal.h"

namespace LocalCloud {

// Bounds of the hub's sockets, read again at every ping.
struct HubLimits
{
    // A socket that answers no ping for two intervals is closed.
    std::int64_t pingMs = 30000;
    // Unsent bytes one socket may hold; past them it is closed (1008).
    std::int64_t queueBytes = 8 << 20;
    std::int64_t socketsPerPrincipal = 64;
    // In all; each enterprise may hold its share of them (sockets divided by
    // the number of enterprises), so that one cannot keep the others out.
    std::int64_t sockets = 1024;
};

// What the hub asks the service.
struct HubRules
{
    // The principal a handshake's credential names; none: refused.
    std::function<std::optional<Principal>(const CloudRequest& handshake)> authenticate;
    // Whether the enterprise may use the channel; a channel no enterprise uses yet becomes its own.
    std::function<bool(const std::string& channel, std::int64_t enterpriseId)> mayUse;
    std::function<HubLimits()> limits;
    // How many enterprises share the sockets.
    std::function<std::int64_t()> enterprises;
    // Each handshake's outcome: the HTTP status (101 accepted) and the principal's name.
    std::function<void(int status, const std::string& principal)> handshakeDone;
};

// The hub's WebSocket side, on a port of its own on 127.0.0.1. A socket opens
// at "/hub/socket/{channel}" with a credential (an "access_token" query value
// or any other the service accepts; none: handshake 401) of the enterprise
// the channel belongs to (else 403), within the socket limits (429 for the
// principal, 503 for its enterprise's share or in all). It first receives {"type":"welcome","channel":…}
// and then every object published to its channel, one text frame each. What
// clients send is ignored, but no frame may exceed MaxMessageBytes (1009).
// A socket whose credential is revoked, that holds too much unsent or that
// answers no pings is closed (1008).
class Hub
{
public:
    static constexpr std::size_t MaxMessageBytes = 1 << 20;

    explicit Hub(HubRules rules);
    // Closes as Close does.
    ~Hub();
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    // Listens on 127.0.0.1:port (0: a free port).
    bool Open(int port, std::string& error);
    // 0 before Open.
    int Port() const;
    // Sends the object to every socket of the channel; the number it went to.
    int Publish(const std::string& channel, const web::json::value& object);
    // Checks every socket's credential again: one whose credential no longer
    // holds receives no publication from the return on, and is closed soon.
    void Revalidate();
    // Closes every socket with 1000 (normal closure), stops listening and
    // ends the hub's thread.
    void Close();

private:
    struct Sockets;
    std::unique_ptr<Sockets> sockets_;
};

// The channel a hub socket target names ("/hub/socket/{channel}[?…]"), empty for other targets.
std::string HubChannel(const std::string& target);

} // namespace LocalCloud
