#pragma once

#include <cpprest/json.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/cloud/CloudRequest.h"

namespace LocalCloud {

// The hub's WebSocket side, on a port of its own on 127.0.0.1. A socket opens
// at "/hub/socket/{channel}" with a credential (an "access_token" query value
// or any other the service accepts; none: handshake 401), first receives
// {"type":"welcome","channel":…} and then every object published to its
// channel, one text frame each. What clients send is ignored; sockets are
// pinged every 30 s.
class Hub
{
public:
    // Decides a handshake's credential from its request (target and headers).
    using Authenticate = std::function<bool(const CloudRequest& handshake)>;

    explicit Hub(Authenticate authenticate);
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
