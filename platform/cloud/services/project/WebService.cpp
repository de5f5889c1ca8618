/*
 * Serves two small HTML pages that are opened by a one-time ticket in the query instead of a
 * credential. Both handlers first pass the ticket to useTicket, which spends it and gives the
 * principal it was issued to, and then show only what belongs to that principal's enterprise.
 * ConsolePage and PreviewPage give the scope texts, so a ticket must be issued with the same text
 * that is checked here. Texts from the store and the request are escaped on their way into the
 * page.
 */
#include "platform/cloud/services/project/WebService.h"

#include "platform/cloud/Clock.h"
#include "platform/cloud/Crypto.h"
#include "platform/cloud/services/project/Projects.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

// Works character by character on the input, so the & of an entity it has just added is not
// escaped again: "<b>" becomes "&lt;b&gt;". Both quote characters are covered too, so the result
// also fits inside an attribute value.
std::string escaped(const std::string& text)
{
    std::string html;
    for (const char c : text) {
        switch (c) {
        case '&': html += "&amp;"; break;
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        case '"': html += "&quot;"; break;
        case '\'': html += "&#39;"; break;
        default: html += c;
        }
    }
    return html;
}

// The title is escaped here, but content goes in as it is, because it is markup. Callers have to
// escape the values in it, which line does.
CloudReply page(int status, const std::string& title, const std::string& content)
{
    CloudReply reply;
    reply.status = status;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escaped(title) +
                 "</title></head><body><h1>" + escaped(title) + "</h1>" + content + "</body></html>";
    return reply;
}

CloudReply refused()
{
    return page(403, "Link expired", "<p>This link has been used or has expired. Open it again from the editor.</p>");
}

std::string line(const std::string& label, const std::string& value)
{
    return "<p>" + escaped(label) + ": " + escaped(value) + "</p>";
}

} // namespace

void WebService::Register(Router& router)
{
    router.Add("GET", "/web/console", Access::Open, [this](Call& call) { return console(call); });
    router.Add("GET", "/web/preview/{projectId}", Access::Open, [this](Call& call) { return preview(call); });
}

std::string ConsolePage()
{
    return "console";
}

std::string PreviewPage(const std::string& projectId)
{
    // The project id is part of the scope, so a ticket for "preview/a" does not open "preview/b".
    return "preview/" + projectId;
}

std::optional<Principal> WebService::useTicket(const Call& call, const std::string& page)
{
    const auto ticket = call.target.query.Get("ticket");
    if (ticket.empty())
        return std::nullopt;
    const auto hash = Sha256Hex(ticket);
    // Checking and spending are one statement: the update matches only an unused, unexpired ticket
    // of this page and marks it used. A second request with the same ticket matches no row and is
    // refused. The ticket is spent even if the page then answers 404.
    auto statement = context_.store.Prepare(
        "UPDATE tokens SET revoked = 'used' WHERE hash = ? AND kind = 'ticket' AND scope = ? AND revoked IS NULL "
        "AND expires > ? RETURNING hash, COALESCE(user_id, 0), enterprise_id");
    statement.BindAll(hash, page, context_.clock.Now());
    if (!statement.Step() || !ConstantTimeEqual(statement.Text(0), hash))
        return std::nullopt;
    Principal principal;
    principal.userId = statement.Int(1);
    principal.enterpriseId = statement.Int(2);
    statement.Run();
    auto user = context_.store.Prepare("SELECT name FROM users WHERE id = ?");
    user.BindAll(principal.userId);
    // A ticket without a user has id 0 through COALESCE. If no user row is found, the name is left
    // unset and the ticket still counts.
    if (user.Step())
        principal.userName = user.Text(0);
    return principal;
}

CloudReply WebService::console(Call& call)
{
    const auto principal = useTicket(call, ConsolePage());
    if (!principal)
        return refused();
    call.principal = *principal;
    auto enterprise = context_.store.Prepare("SELECT COALESCE(name, '') FROM enterprises WHERE id = ?");
    enterprise.BindAll(principal->enterpriseId);
    const std::string enterpriseName = enterprise.Step() ? enterprise.Text(0) : std::string();
    auto count = context_.store.Prepare("SELECT COUNT(*) FROM projects WHERE enterprise_id = ?");
    count.BindAll(principal->enterpriseId);
    // COUNT(*) gives one row even when no project matches, so the result of Step needs no test.
    count.Step();
    return page(200, "Console",
                line("Enterprise", enterpriseName) + line("User", principal->userName) +
                    line("Projects", std::to_string(count.Int(0))));
}

CloudReply WebService::preview(Call& call)
{
    const auto principal = useTicket(call, PreviewPage(call.captures[0]));
    if (!principal)
        return refused();
    call.principal = *principal;
    const auto project = FindProject(context_.store, call.captures[0]);
    // A project of another enterprise gets the same 404 as one that does not exist, so the reply
    // does not tell them apart.
    if (!project || project->enterpriseId != principal->enterpriseId)
        return page(404, "Project not found", line("Project", call.captures[0]));
    const auto record = ProjectRecord(context_.store, *project);
    return page(200, project->name.empty() ? project->id : project->name,
                line("Project", project->id) + line("Type", project->type) +
                    line("Version", std::to_string(record.at("version").as_number().to_int64())) +
                    line("Updated", record.at("updateDate").as_string()));
}

} // namespace LocalCloud
