#pragma once

#include "platform/cloud/ServiceContext.h"
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

class Hub;

// The hub's HTTP side, "/hub/{path}" with any credential (HTTP 401 without):
// a GET echoes its path and query, a POST to "/hub/publish/{channel}" sends
// its JSON object (at most Hub::MaxMessageBytes, else 413) to the channel's
// sockets and says to how many, any other POST echoes its body. Only the
// channel's enterprise publishes to it (403). The admin route publishes the
// same way, to any channel.
class HubService
{
public:
    HubService(ServiceContext& context, Hub& hub) : context_(context), hub_(hub) {}
    void Register(Router& router);

private:
    CloudReply echo(Call& call);
    CloudReply publish(Call& call, const std::string& channel);

    ServiceContext& context_;
    Hub& hub_;
};

} // namespace LocalCloud
