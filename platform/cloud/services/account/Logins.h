#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cloud/http/CloudRequest.h"

namespace LocalCloud {

class Clock;
class ServiceConfig;
class Store;

// The login cookie's name: a form login, the key to the login routes.
constexpr const char* loginCookie = "LC_TGC";

// Form logins, their single-use login tickets and the editor sessions opened
// under them. Only SHA-256 hashes of keys and tickets are stored. Every call
// expects the caller to hold the store lock.
class Logins
{
public:
    struct Login
    {
        std::int64_t id = 0;
        std::int64_t userId = 0;
    };
    struct Session
    {
        std::int64_t id = 0;
        std::int64_t enterpriseId = 0;
    };

    Logins(Store& store, const Clock& clock, const ServiceConfig& config)
        : store_(store), clock_(clock), config_(config)
    {
    }

    // A new login ticket ("LT-…") for the login form.
    std::string IssueTicket();
    // True once for a ticket that was issued and has not expired; it is used up.
    bool UseTicket(const std::string& ticket);

    // A new login of the user; returns its key (the login cookie's value).
    std::string Open(std::int64_t userId);
    // The live login named by a login cookie of the request.
    std::optional<Login> FromRequest(const CloudRequest& request);
    // Revokes the login, its sessions and the tokens issued for them.
    void Close(const Login& login);

    // Opens the login's editor session in the enterprise. Earlier sessions
    // of the login are superseded; for a single-session user every other
    // session of the user is too.
    void OpenSession(const Login& login, std::int64_t enterpriseId);
    // The login's live session (neither revoked nor idle too long).
    std::optional<Session> CurrentSession(const Login& login);
    // A fresh key for the session (the path key of the editor's server URL);
    // the session's earlier key stops working.
    std::string RenewSessionKey(const Session& session);
    // True when the key's session was ended by a newer login or revoked as
    // logged in elsewhere (rather than expired or unknown).
    bool IsSuperseded(const std::string& sessionKey);

private:
    Store& store_;
    const Clock& clock_;
    const ServiceConfig& config_;
};

} // namespace LocalCloud
