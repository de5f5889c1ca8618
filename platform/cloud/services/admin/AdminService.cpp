/*
 * Exposes the service's controls behind Admin routes: seeding, the journal, armed faults,
 * configuration, the clock, session revocation and a look into a project. Handlers that take a
 * body parse it first, then pass the work to the component concerned; refused input comes back as
 * an error reply. Seeding, configuration and revocation act on the shared context_, not on state
 * of this class.
 */
#include "platform/cloud/services/admin/AdminService.h"

#include "platform/cloud/Clock.h"
#include "platform/cloud/Faults.h"
#include "platform/cloud/Journal.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/ServiceConfig.h"
#include "platform/cloud/seed/Seed.h"
#include "platform/cloud/services/account/Credentials.h"
#include "platform/cloud/services/admin/ProjectInspection.h"
#include "platform/cloud/store/StoreExtractor.h"

namespace LocalCloud {

void AdminService::Register(Router& router)
{
    const auto add = [&](const char* method, const char* path, CloudReply (AdminService::*member)(Call&)) {
        // The router keeps the lambda after Register returns, so it holds copies of this and
        // member.
        router.Add(method, path, Access::Admin, [this, member](Call& call) { return (this->*member)(call); });
    };
    add("POST", "/_admin/seed", &AdminService::seed);
    add("GET", "/_admin/journal", &AdminService::journal);
    add("POST", "/_admin/faults", &AdminService::armFault);
    router.Add("GET", "/_admin/faults", Access::Admin, [this](Call&) {
        web::json::value armed = web::json::value::object();
        // The cast settles which overload of number is chosen, whatever integer type ArmedCount
        // returns.
        armed["armed"] = web::json::value::number(static_cast<std::uint64_t>(faults_.ArmedCount()));
        return Ok(armed);
    });
    router.Add("DELETE", "/_admin/faults", Access::Admin, [this](Call&) {
        faults_.Clear();
        return OkWithoutData();
    });
    add("POST", "/_admin/config", &AdminService::config);
    add("POST", "/_admin/clock", &AdminService::advanceClock);
    add("POST", "/_admin/sessions/revoke", &AdminService::revokeSessions);
    router.Add("GET", "/_admin/projects/{id}", Access::Admin,
               [this](Call& call) { return Ok(InspectProject(context_.store, call.captures[0])); });
}

CloudReply AdminService::seed(Call& call)
{
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    std::string error;
    // A seed sent here has no folder of its own: it names files by absolute paths.
    if (!ApplySeed(body, "", context_, error))
        return BadRequest(error);
    // A refused seed has already returned, so the extractor is woken only after a seed was
    // applied.
    extractor_.Wake();
    return OkWithoutData();
}

CloudReply AdminService::journal(Call& call)
{
    const auto since = call.target.query.Get("since");
    std::int64_t seq = 0;
    try {
        // No since means 0. Text that does not start with a number and a number too large for 64
        // bits both make stoll throw, and both end as a 400.
        seq = since.empty() ? 0 : std::stoll(since);
    } catch (const std::exception&) {
        return BadRequest("since must be a number");
    }
    return Ok(journal_.Since(seq));
}

CloudReply AdminService::armFault(Call& call)
{
    web::json::value body;
    std::string error;
    // The order decides the message: if the body does not parse, Arm never runs and error stays
    // empty, which selects the JSON text. Otherwise the reason written by Arm is sent.
    if (!call.JsonBody(body) || !faults_.Arm(body, error))
        return BadRequest(error.empty() ? "body is not JSON" : error);
    return OkWithoutData();
}

CloudReply AdminService::config(Call& call)
{
    web::json::value body;
    std::string error;
    // As in armFault, an empty error is read as a body that did not parse, so Apply has to give a
    // reason when it refuses.
    if (!call.JsonBody(body) || !context_.config.Apply(body, error))
        return BadRequest(error.empty() ? "body is not JSON" : error);
    return OkWithoutData();
}

CloudReply AdminService::advanceClock(Call& call)
{
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    const auto seconds = IntegerMember(body, "advanceSeconds");
    if (!seconds)
        return BadRequest("needs \"advanceSeconds\" (integer)");
    clock_.Advance(*seconds);
    return OkWithoutData();
}

CloudReply AdminService::revokeSessions(Call& call)
{
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    const auto user = TextMember(body, "user");
    const auto reason = TextMember(body, "reason");
    // The spelling matters: Logins::IsSuperseded compares a session's stored reason with
    // "elsewhere", while "expired" does not count there as logged in elsewhere.
    if (!user || !reason || (*reason != "elsewhere" && *reason != "expired"))
        return BadRequest("needs \"user\" and \"reason\" (\"elsewhere\" or \"expired\")");
    // A false result is reported as an unknown user, and the revocation is noted only after a true
    // one.
    if (!context_.credentials.RevokeSessions(*user, *reason))
        return NotFound("user", *user);
    context_.credentials.NoteRevocation();
    return OkWithoutData();
}

} // namespace LocalCloud
