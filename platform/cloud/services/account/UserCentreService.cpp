/*
 * Issues tokens to applications and users and answers lookups about applications and regions. The
 * two routes that hand out tokens are Open, since their callers have no credential yet; the others
 * require one. Both logins check through context_.credentials, issue a token with the configured
 * lifetime and set call.principal only once the check has passed.
 */
#include "platform/cloud/services/account/UserCentreService.h"

#include <algorithm>
#include <cctype>

#include "platform/cloud/Crypto.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/ServiceConfig.h"
#include "platform/cloud/services/account/Credentials.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

// The login form sends the password's MD5 as lower-case hex; a plain password
// is hashed first.
std::string passwordMd5(const std::string& password)
{
    // Exactly 32 characters of 0-9 and a-f count as a digest and pass unchanged; anything else is
    // hashed, so an eight-letter password becomes its MD5. The unsigned char parameter matters
    // because isdigit is undefined for negative values, which a plain char can hold for non-ASCII
    // text.
    const bool isMd5 = password.size() == 32 && std::all_of(password.begin(), password.end(), [](unsigned char c) {
        return std::isdigit(c) || (c >= 'a' && c <= 'f');
    });
    return isMd5 ? password : Md5Hex(password);
}

std::optional<bool> uploadRight(Store& store, const char* sql, const SqlValue& id)
{
    // The sql must have one placeholder, for the id, and select the right as its first column. No
    // row gives nullopt, kept apart from false so that the caller can tell unknown from refused.
    auto statement = store.Prepare(sql);
    statement.Bind(1, id);
    if (!statement.Step())
        return std::nullopt;
    return statement.Int(0) != 0;
}

} // namespace

void UserCentreService::Register(Router& router)
{
    router.Add("GET", "/v1.0/service/uc/auth/token", Access::Open, [this](Call& call) { return appToken(call); });
    router.Add("GET", "/v1.0/service/uc/app/doesAppIdCanUpload", Access::Credential,
               [this](Call& call) { return canUpload(call); });
    router.Add("POST", "/v1.0/service/uc/auth/login", Access::Open, [this](Call& call) { return userLogin(call); });
    router.Add("GET", "/v1.0/service/uc/app/getAll", Access::Credential, [this](Call& call) { return apps(call); });
    // Both area routes share regions(): this one asks for a fixed parent, the next for the code
    // captured from its path.
    router.Add("GET", "/v1.0/service/uc/area/country", Access::Credential, [this](Call&) { return regions(""); });
    router.Add("GET", "/v1.0/service/uc/area/parent/{code}", Access::Credential,
               [this](Call& call) { return regions(call.captures[0]); });
}

CloudReply UserCentreService::appToken(Call& call)
{
    // The parameter is spelled appid here, while canUpload reads appId.
    const auto principal =
        context_.credentials.CheckApp(call.target.query.Get("appid"), call.target.query.Get("secret"));
    if (!principal)
        return Fail(401, "invalid appid or secret");
    const auto token = context_.credentials.IssueToken("app", *principal, context_.config.Get().tokenTtlSeconds);
    call.principal = *principal;
    return Ok(web::json::value::string(token));
}

CloudReply UserCentreService::canUpload(Call& call)
{
    const auto appId = call.target.query.Get("appId");
    std::optional<bool> allowed;
    // An id named in the query must exist, else the answer is 404. Without one the caller itself
    // is judged, by its application if it has one and otherwise by its user; a missing row there
    // leaves allowed empty instead of failing.
    if (!appId.empty()) {
        allowed = uploadRight(context_.store, "SELECT can_upload FROM apps WHERE app_id = ?", appId);
        if (!allowed)
            return NotFound("app", appId);
    } else if (!call.principal.appId.empty()) {
        allowed = uploadRight(context_.store, "SELECT can_upload FROM apps WHERE app_id = ?", call.principal.appId);
    } else {
        allowed = uploadRight(context_.store, "SELECT can_upload FROM users WHERE id = ?", call.principal.userId);
    }
    // Without an application id the principal's own right answers, allowed unless refused.
    return allowed.value_or(true) ? OkWithoutData() : Fail(403, "app may not upload");
}

CloudReply UserCentreService::userLogin(Call& call)
{
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    const auto name = TextMember(body, "username");
    const auto password = TextMember(body, "password");
    if (!name || !password)
        return BadRequest("needs \"username\" and \"password\" (texts)");
    const auto principal = context_.credentials.CheckUser(*name, passwordMd5(*password));
    if (!principal)
        return Fail(401, "invalid username or password");
    // The lifetime is read once, so expires_in states the value the token was issued with even if
    // the configuration changes in between.
    const auto ttl = context_.config.Get().tokenTtlSeconds;
    auto data = web::json::value::object();
    data["access_token"] = web::json::value::string(context_.credentials.IssueToken("user", *principal, ttl));
    data["expires_in"] = web::json::value::number(ttl);
    data["user"] = web::json::value::string(*name);
    call.principal = *principal;
    return Ok(data);
}

CloudReply UserCentreService::apps(Call& call)
{
    auto statement = context_.store.Prepare(
        "SELECT app_id, COALESCE(name, ''), can_upload FROM apps WHERE enterprise_id = ? ORDER BY app_id");
    // The enterprise comes from the caller's principal, not from a parameter, so the list is
    // limited to the caller's own enterprise.
    statement.BindAll(call.principal.enterpriseId);
    auto list = web::json::value::array();
    std::size_t count = 0;
    while (statement.Step()) {
        auto app = web::json::value::object();
        app["appId"] = web::json::value::string(statement.Text(0));
        app["name"] = web::json::value::string(statement.Text(1));
        app["canUpload"] = web::json::value::boolean(statement.Int(2) != 0);
        list[count++] = app;
    }
    return Ok(list);
}

CloudReply UserCentreService::regions(const std::string& parentId)
{
    auto statement =
        context_.store.Prepare("SELECT id, name, lat, lon FROM regions WHERE parent_id = ? ORDER BY id");
    // An unknown parent is not an error: it matches no rows and gives an empty list.
    statement.BindAll(parentId);
    auto list = web::json::value::array();
    std::size_t count = 0;
    while (statement.Step()) {
        auto region = web::json::value::object();
        region["id"] = web::json::value::string(statement.Text(0));
        region["name"] = web::json::value::string(statement.Text(1));
        region["lat"] = web::json::value::number(statement.Real(2));
        region["lon"] = web::json::value::number(statement.Real(3));
        list[count++] = region;
    }
    return Ok(list);
}

} // namespace LocalCloud
