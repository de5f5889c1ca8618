#pragma once

#include <string>

#include "platform/cloud/testing/Md5Hex.h"
#include "platform/cloud/tests/CloudTestSupport.h"

namespace LocalCloud::testing {

// The value of the named hidden input of a login form page.
inline std::string formValue(const std::string& page, const std::string& name)
{
    const std::string marker = "name=\"" + name + "\" value=\"";
    const auto at = page.find(marker);
    if (at == std::string::npos)
        return {};
    const auto start = at + marker.size();
    return page.substr(start, page.find('"', start) - start);
}

// The value a Set-Cookie header gives the named cookie, "" without one.
inline std::string setCookieValue(const HttpResult& reply, const std::string& name)
{
    const auto found = reply.headers.find("set-cookie");
    if (found == reply.headers.end() || found->second.rfind(name + "=", 0) != 0)
        return {};
    const auto start = name.size() + 1;
    return found->second.substr(start, found->second.find(';', start) - start);
}

// A login through the form as the editor posts it: the ticket of a fresh
// form unless one is given, the password's MD5 hex.
inline HttpResult postLogin(const ServerProcess& server, const std::string& user, const std::string& password,
                            std::string ticket = {})
{
    if (ticket.empty())
        ticket = formValue(server.Send("GET", "/login").body, "lt");
    const std::string form = "%5FeventId=submit&execution=e1s1&lt=" + ticket +
                             "&productId=86&submit=%25E7%2599%25BB%25E5%25BD%2595&username=" + user +
                             "&password=" + md5Hex(password);
    return server.Send("POST", "/login", form, "Content-Type: application/x-www-form-urlencoded\r\n");
}

// An editor session opened through the login service.
struct EditorLogin
{
    std::string cookie;     // "LC_TGC=…" for the login routes
    std::string sessionKey; // the path key of the editor's server URL
};

// Form login, enterprise choice and server address; empty fields when a step failed.
inline EditorLogin logIn(const ServerProcess& server, const std::string& user, const std::string& password,
                         std::int64_t enterprise = 1001)
{
    EditorLogin login;
    const auto key = setCookieValue(postLogin(server, user, password), "LC_TGC");
    if (key.empty())
        return login;
    login.cookie = "LC_TGC=" + key;
    const std::string cookieHeader = "Cookie: " + login.cookie + "\r\n";
    if (server.Send("POST", "/rs/casLogin/casLogin", R"({"epid":")" + std::to_string(enterprise) + R"(","version":"1.0.0"})",
                    cookieHeader + "Content-Type: application/json\r\n")
            .status != 200)
        return login;
    const auto servers = JsonOf(server.Send("GET", "/rs/casLogin/serverUrl", {}, cookieHeader));
    if (!servers.is_array() || servers.size() == 0)
        return login;
    const auto url = servers.at(0).at("serverURL").as_string();
    const auto slash = url.rfind("/s/");
    login.sessionKey = slash == std::string::npos ? std::string() : url.substr(slash + 3);
    return login;
}

} // namespace LocalCloud::testing
