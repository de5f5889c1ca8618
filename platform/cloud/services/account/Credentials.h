#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/http/CloudRequest.h"
#include "platform/cloud/http/Principal.h"
#include "platform/cloud/http/RequestTarget.h"
#include "platform/cloud/store/Statement.h"

namespace LocalCloud {

class Clock;
class ServiceConfig;
class Store;

// The editor session's cookie; its value is the session key.
constexpr const char* sessionCookie = "LC_SID";

// A credential a request carries, in checking order.
struct CredentialCandidate
{
    enum class Kind { SessionKey, Token };
    Kind kind;
    std::string value;
};

// Path key, every non-empty access_token query value, the access_token
// header, then every LC_SID cookie.
std::vector<CredentialCandidate> CredentialCandidates(const CloudRequest& request, const RequestTarget& target);

// Issues and checks credentials. Only SHA-256 hashes of keys and tokens are
// stored. Every call but Lookup expects the caller to hold the store lock.
class Credentials
{
public:
    Credentials(Store& store, const Clock& clock, const ServiceConfig& config);

    // The first candidate that is known, unexpired and not revoked decides;
    // its session (if any) is touched.
    std::optional<Principal> Authenticate(const CloudRequest& request, const RequestTarget& target);
    // As Authenticate, on the store's read connection and without the store
    // lock (committed credentials only). The session a session key named is
    // not touched but given in `session` (0 for none).
    std::optional<Principal> Lookup(const CloudRequest& request, const RequestTarget& target, std::int64_t& session);
    // Starts the idle time of the session again.
    void Touch(std::int64_t session);
    // The principal of a live editor session key (the heartbeat keeps the session alive).
    std::optional<Principal> SessionPrincipal(const std::string& key);

    // A new token of the kind ("app", "user", "client", "ticket") living ttl
    // seconds; a ticket's scope names the page it opens.
    std::string IssueToken(const std::string& kind, const Principal& principal, std::int64_t ttlSeconds,
                           const std::string& scope = {});
    // Stores a given token (seeds); it lives ttl seconds from now.
    void StoreToken(const std::string& token, const std::string& kind, const Principal& principal,
                    std::int64_t ttlSeconds, const std::string& scope = {});
    // A seeded editor session with a given key.
    void StoreSession(const std::string& key, std::int64_t userId, std::int64_t enterpriseId);
    // Revokes the user's sessions (and the tokens issued for them). False: no such user.
    bool RevokeSessions(const std::string& userName, const std::string& reason);

    // A user by name and password MD5 hex.
    std::optional<Principal> CheckUser(const std::string& name, const std::string& passwordMd5);
    // An application by id and secret.
    std::optional<Principal> CheckApp(const std::string& appId, const std::string& secret);

    // Called once revoked credentials are committed; tells the listener
    // (the hub, which then checks the credentials of its sockets again).
    void SetRevocationListener(std::function<void()> listener) { revocationListener_ = std::move(listener); }
    void NoteRevocation() const
    {
        if (revocationListener_)
            revocationListener_();
    }

private:
    using Prepare = std::function<Statement(const char*)>;
    std::optional<Principal> find(const CloudRequest& request, const RequestTarget& target, const Prepare& prepare,
                                  std::int64_t& session);
    std::optional<Principal> sessionPrincipal(const std::string& key, const Prepare& prepare);
    std::optional<Principal> tokenPrincipal(const std::string& token, const Prepare& prepare);
    std::string userName(std::int64_t userId, const Prepare& prepare);
    std::string userName(std::int64_t userId);

    Store& store_;
    const Clock& clock_;
    const ServiceConfig& config_;
    std::function<void()> revocationListener_;
};

// The first enterprise of the user, 0 without one.
std::int64_t FirstEnterprise(Store& store, std::int64_t userId);

} // namespace LocalCloud
