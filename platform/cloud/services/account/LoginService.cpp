/*
 * Turns a ticket and a password into a login cookie, then recognises the caller by that cookie on
 * the later routes. The order is form, submit, choice of enterprise, then server addresses or
 * client token, which need the session opened by that choice. login() and session() are the shared
 * gates: besides checking, they fill call.principal, which clientToken passes on. The login state
 * lies behind logins_, and its empty results become 401 or 403 here.
 */
#include "platform/cloud/services/account/LoginService.h"

#include <algorithm>
#include <cctype>

#include "platform/cloud/JsonFields.h"
#include "platform/cloud/ServiceConfig.h"
#include "platform/cloud/http/AsciiCase.h"
#include "platform/cloud/services/account/Credentials.h"
#include "platform/cloud/services/account/LoginPages.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

// The editor names its server so; the IoT address has no service behind it.
constexpr const char* editorServerName = "kelvarn-editor";
constexpr const char* iotServerName = "iot_new";

CloudReply page(const std::string& html)
{
    CloudReply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = html;
    return reply;
}

CloudReply answer(int status, const std::string& message)
{
    auto body = web::json::value::object();
    body["code"] = web::json::value::number(status);
    body["msg"] = web::json::value::string(message);
    return JsonReply(status, body);
}

CloudReply notLoggedIn()
{
    return answer(401, "not logged in");
}

// The form sends the password's MD5 as lower-case hex; a login given the
// digest directly may spell it in capitals.
// "epid" as text (as the editor sends it) or as a number.
std::optional<std::int64_t> enterpriseOf(const web::json::value& body)
{
    if (const auto number = IntegerMember(body, "epid"))
        return number;
    const auto text = TextMember(body, "epid");
    // Eighteen digits stay below the 64-bit limit of 9223372036854775807, which has nineteen, so
    // stoll cannot overflow. "42" gives 42; "-5" and "4 2" give nullopt, since a sign or a blank
    // is not a digit.
    if (!text || text->empty() || text->size() > 18 || text->find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(*text);
}

} // namespace

LoginService::LoginService(ServiceContext& context)
    : context_(context), logins_(context.store, context.clock, context.config)
{
}

void LoginService::Register(Router& router)
{
    // The router keeps each lambda after this method returns, so it copies this and member, and
    // the service must outlive the routes. Access is Open throughout: routes that need a login
    // check the cookie themselves.
    const auto add = [&](const char* method, const char* path, CloudReply (LoginService::*member)(Call&)) {
        router.Add(method, path, Access::Open, [this, member](Call& call) { return (this->*member)(call); });
    };
    add("GET", "/login", &LoginService::form);
    add("POST", "/login", &LoginService::submit);
    add("GET", "/rs/casLogin/listCompany", &LoginService::companies);
    add("POST", "/rs/casLogin/casLogin", &LoginService::chooseEnterprise);
    add("GET", "/rs/casLogin/serverUrl", &LoginService::serverAddresses);
    add("GET", "/rs/cim/halvo/client_token", &LoginService::clientToken);
    add("GET", "/rs/casLogin/logout", &LoginService::logout);
}

std::optional<Logins::Login> LoginService::login(Call& call)
{
    // Without a live login the principal is left untouched. A missing user row leaves the name
    // unset but does not refuse the login.
    const auto found = logins_.FromRequest(call.request);
    if (found) {
        call.principal.userId = found->userId;
        auto name = context_.store.Prepare("SELECT name FROM users WHERE id = ?");
        name.BindAll(found->userId);
        if (name.Step())
            call.principal.userName = name.Text(0);
    }
    return found;
}

CloudReply LoginService::form(Call&)
{
    return page(LoginFormPage(logins_.IssueTicket()));
}

CloudReply LoginService::submit(Call& call)
{
    // A form body: split and decoded as a query is.
    const QueryParams form(call.request.body);
    // The ticket is spent before the password is looked at, so a wrong password uses it up too and
    // the next try needs a fresh form from GET /login.
    if (!logins_.UseTicket(form.Get("lt")))
        return page(LoginRefusedPage("the login form has expired, please log in again"));
    const auto user = context_.credentials.CheckUser(form.Get("username"), lowerCase(form.Get("password")));
    if (!user)
        return page(LoginRefusedPage("invalid username or password"));
    call.principal = *user;
    CloudReply reply = page(LoginAcceptedPage());
    // The raw key goes out in this cookie while the store keeps its hash. No Max-Age or Expires is
    // sent, so the login's end is set by its row, not by the cookie.
    reply.headers.emplace_back("Set-Cookie", std::string(loginCookie) + "=" + logins_.Open(user->userId) +
                                                 "; Path=/; HttpOnly");
    return reply;
}

CloudReply LoginService::companies(Call& call)
{
    const auto found = login(call);
    if (!found)
        return notLoggedIn();
    auto statement = context_.store.Prepare(
        "SELECT e.id, COALESCE(e.name, '') FROM memberships m JOIN enterprises e ON e.id = m.enterprise_id "
        "WHERE m.user_id = ? ORDER BY e.id");
    statement.BindAll(found->userId);
    // Starting from an array keeps the reply [] for a user without memberships; indexing one past
    // the end makes the JSON array grow.
    auto list = web::json::value::array();
    std::size_t count = 0;
    while (statement.Step()) {
        auto company = web::json::value::object();
        company["enterpriseId"] = web::json::value::number(statement.Int(0));
        company["enterpriseName"] = web::json::value::string(statement.Text(1));
        list[count++] = company;
    }
    return JsonReply(200, list);
}

CloudReply LoginService::chooseEnterprise(Call& call)
{
    const auto found = login(call);
    if (!found)
        return notLoggedIn();
    web::json::value body;
    if (!call.JsonBody(body))
        return answer(400, "bad request: body is not JSON");
    const auto enterprise = enterpriseOf(body);
    if (!enterprise)
        return answer(400, "bad request: needs \"epid\" (an enterprise id)");
    auto member = context_.store.Prepare("SELECT 1 FROM memberships WHERE user_id = ? AND enterprise_id = ?");
    member.BindAll(found->userId, *enterprise);
    if (!member.Step())
        return answer(403, "not a member");
    // OpenSession revokes old sessions and inserts the new one in separate statements; the
    // transaction keeps a failure between them from leaving the login without a session.
    Transaction transaction(context_.store);
    logins_.OpenSession(*found, *enterprise);
    transaction.Commit();
    // Earlier sessions are superseded.
    context_.credentials.NoteRevocation();
    call.principal.enterpriseId = *enterprise;
    return answer(200, "ok");
}

std::optional<Logins::Session> LoginService::session(Call& call, CloudReply& refusal)
{
    const auto found = login(call);
    if (!found) {
        refusal = notLoggedIn();
        return std::nullopt;
    }
    // A 401 means there is no login at all; the 403 below means the login stands but has no live
    // session, because none was chosen yet or it was revoked or idle too long.
    const auto current = logins_.CurrentSession(*found);
    if (!current) {
        refusal = answer(403, "no enterprise chosen");
        return std::nullopt;
    }
    call.principal.enterpriseId = current->enterpriseId;
    call.principal.sessionId = current->id;
    return current;
}

CloudReply LoginService::serverAddresses(Call& call)
{
    CloudReply refusal;
    const auto current = session(call, refusal);
    if (!current)
        return refusal;
    const auto entry = [](const char* name, const std::string& url) {
        auto server = web::json::value::object();
        server["serverName"] = web::json::value::string(name);
        server["serverURL"] = web::json::value::string(url);
        return server;
    };
    auto list = web::json::value::array(2);
    // Asking for the addresses is not a plain read: it replaces the session's key, so the editor
    // must use the URL from the latest reply.
    list[0] = entry(editorServerName, context_.publicUrl + "/s/" + logins_.RenewSessionKey(*current));
    list[1] = entry(iotServerName, context_.publicUrl + "/iot");
    return JsonReply(200, list);
}

CloudReply LoginService::clientToken(Call& call)
{
    CloudReply refusal;
    // The session value itself is not used; the call is needed to put user, enterprise and session
    // id into call.principal before the token is issued for it.
    if (!session(call, refusal))
        return refusal;
    const auto token =
        context_.credentials.IssueToken("client", call.principal, context_.config.Get().tokenTtlSeconds);
    return TextReply(200, token);
}

CloudReply LoginService::logout(Call& call)
{
    // A missing or already closed login still gets 200, so a second logout answers like the first.
    if (const auto found = login(call)) {
        logins_.Close(*found);
        context_.credentials.NoteRevocation();
    }
    return answer(200, "ok");
}

} // namespace LocalCloud
