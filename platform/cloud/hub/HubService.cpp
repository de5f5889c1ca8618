/*
 * Registers the hub's HTTP routes and answers them: publications go out to the channel's sockets,
 * other requests under "/hub/" get their path or body echoed. Those client routes are registered
 * as open and authenticate in their handlers, which gives a failed check the hub's own 401 reply.
 * The admin route relies on its access level instead and publishes without claiming the channel.
 */
#include "platform/cloud/hub/HubService.h"

#include "platform/cloud/ServiceConfig.h"
#include "platform/cloud/http/Redaction.h"
#include "platform/cloud/hub/Hub.h"
#include "platform/cloud/hub/HubChannels.h"
#include "platform/cloud/services/account/Credentials.h"

namespace LocalCloud {

namespace {

const char* const methods[] = {"GET", "POST", "PUT", "DELETE", "PATCH"};

// Hub refusals carry their code as the HTTP status too.
CloudReply refusal(int code, const std::string& message)
{
    CloudReply reply = Fail(code, message);
    reply.status = code;
    return reply;
}

CloudReply unauthorised()
{
    return refusal(401, "token invalid or expired");
}

} // namespace

void HubService::Register(Router& router)
{
    // Registered first, so that the echo below does not take publications.
    router.Add("POST", "/hub/publish/{channel}", Access::Open, [this](Call& call) {
        const auto principal = context_.credentials.Authenticate(call.request, call.target);
        if (!principal)
            return unauthorised();
        call.principal = *principal;
        // The claim comes before the body is looked at, so another enterprise's channel gives 403
        // whatever the body holds.
        if (!ClaimHubChannel(context_.store, call.captures[0], principal->enterpriseId,
                             context_.config.Get().hubChannelsPerEnterprise))
            return refusal(403, "no permission");
        return publish(call, call.captures[0]);
    });
    // The publish pattern takes exactly one segment after "publish", so a POST to
    // "/hub/publish/a/b" ends up here and is echoed.
    for (const char* method : methods)
        router.Add(method, "/hub/{path+}", Access::Open, [this](Call& call) {
            const auto principal = context_.credentials.Authenticate(call.request, call.target);
            if (!principal)
                return unauthorised();
            call.principal = *principal;
            return echo(call);
        });
    router.Add("POST", "/_admin/publish/{channel}", Access::Admin,
               [this](Call& call) { return publish(call, call.captures[0]); });
}

CloudReply HubService::echo(Call& call)
{
    if (call.request.method == "GET") {
        auto data = web::json::value::object();
        data["path"] = web::json::value::string("/" + call.captures[0]);
        data["query"] = web::json::value::string(RedactQuery(call.target.query));
        return Ok(data);
    }
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    return Ok(body);
}

CloudReply HubService::publish(Call& call, const std::string& channel)
{
    // Every socket of the channel is sent a copy.
    if (call.request.body.size() > Hub::MaxMessageBytes)
        return refusal(413, "a publication is at most " + std::to_string(Hub::MaxMessageBytes) + " bytes");
    web::json::value body;
    // An empty body parses as null and is refused here for not being an object, whereas echo
    // returns it as null.
    if (!call.JsonBody(body) || !body.is_object())
        return BadRequest("a publication is a JSON object");
    auto data = web::json::value::object();
    // Counts the sockets the message was queued for, not clients that have read it; 0 when the
    // channel has no open socket.
    data["delivered"] = web::json::value::number(hub_.Publish(channel, body));
    return Ok(data);
}

} // namespace LocalCloud
