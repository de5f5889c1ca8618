/*
 * Turns the session keys, tokens, passwords and app secrets a caller presents into a Principal,
 * and writes the session and token rows behind them. Request checks run through find, which takes
 * the candidates in order and hands each to the session or the token lookup. The Prepare function
 * passed along picks the connection, so the same SQL serves Authenticate and Lookup. A session key
 * accepted by Authenticate or SessionPrincipal renews last_seen through Touch, and both lookups
 * measure the idle limit from that time.
 */
#include "platform/cloud/services/account/Credentials.h"

#include "platform/cloud/Clock.h"
#include "platform/cloud/Crypto.h"
#include "platform/cloud/ServiceConfig.h"
#include "platform/cloud/http/Cookies.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

// In memory 0 means no id, while the tables hold NULL. tokenPrincipal puts a token to the idle
// test when its session_id is not NULL, so a stored 0 would be taken for a session.
SqlValue optionalId(std::int64_t id)
{
    return id == 0 ? SqlValue(nullptr) : SqlValue(id);
}

} // namespace

std::vector<CredentialCandidate> CredentialCandidates(const CloudRequest& request, const RequestTarget& target)
{
    using Kind = CredentialCandidate::Kind;
    std::vector<CredentialCandidate> candidates;
    // Empty keys are left out, as each candidate costs find a hash and a query.
    if (!target.sessionKey.empty())
        candidates.push_back({Kind::SessionKey, target.sessionKey});
    for (const auto& token : target.query.All("access_token"))
        if (!token.empty())
            candidates.push_back({Kind::Token, token});
    if (const auto header = request.Header("access_token"); !header.empty())
        candidates.push_back({Kind::Token, header});
    // A request may carry several cookies of this name, for instance set for different paths, and
    // a stale one can come first, so each is kept for find to try.
    for (const auto& key : CookieValues(request.Header("cookie"), sessionCookie))
        candidates.push_back({Kind::SessionKey, key});
    return candidates;
}

Credentials::Credentials(Store& store, const Clock& clock, const ServiceConfig& config)
    : store_(store), clock_(clock), config_(config)
{
}

std::optional<Principal> Credentials::Authenticate(const CloudRequest& request, const RequestTarget& target)
{
    std::int64_t session = 0;
    auto principal = find(request, target, [this](const char* sql) { return store_.Prepare(sql); }, session);
    // A token or a failed check leaves session at 0, which Touch ignores.
    Touch(session);
    return principal;
}

std::optional<Principal> Credentials::Lookup(const CloudRequest& request, const RequestTarget& target,
                                             std::int64_t& session)
{
    // The lambda below holds the reader by reference, so it has to live until find has returned.
    auto reader = store_.Read();
    return find(request, target, [&reader](const char* sql) { return reader.Prepare(sql); }, session);
}

void Credentials::Touch(std::int64_t session)
{
    if (session != 0)
        store_.Prepare("UPDATE sessions SET last_seen = ? WHERE id = ?").BindAll(clock_.Now(), session).Run();
}

std::optional<Principal> Credentials::find(const CloudRequest& request, const RequestTarget& target,
                                           const Prepare& prepare, std::int64_t& session)
{
    session = 0;
    // A candidate that fails does not end the search: with an expired session key in the path and
    // a valid token in the query, the token's principal is returned.
    for (const auto& candidate : CredentialCandidates(request, target)) {
        const bool sessionKey = candidate.kind == CredentialCandidate::Kind::SessionKey;
        const auto principal =
            sessionKey ? sessionPrincipal(candidate.value, prepare) : tokenPrincipal(candidate.value, prepare);
        if (principal) {
            // A token reports 0 even when it is bound to a session, so its use does not restart
            // that session's idle time.
            session = sessionKey ? principal->sessionId : 0;
            return principal;
        }
    }
    return std::nullopt;
}

std::optional<Principal> Credentials::SessionPrincipal(const std::string& key)
{
    auto principal = sessionPrincipal(key, [this](const char* sql) { return store_.Prepare(sql); });
    if (principal)
        Touch(principal->sessionId);
    return principal;
}

std::optional<Principal> Credentials::sessionPrincipal(const std::string& key, const Prepare& prepare)
{
    const std::int64_t now = clock_.Now();
    const auto hash = Sha256Hex(key);
    // The LEFT JOIN keeps sessions without a login, such as those from StoreSession. A session
    // that has one lives only while that login is neither revoked nor expired.
    auto statement = prepare(
        "SELECT s.id, s.key_hash, s.user_id, s.enterprise_id, s.last_seen FROM sessions s "
        "LEFT JOIN logins l ON l.id = s.login_id "
        "WHERE s.key_hash = ? AND s.revoked IS NULL AND (s.login_id IS NULL OR (l.revoked IS NULL AND l.expires > ?))");
    statement.BindAll(hash, now);
    if (!statement.Step() || !ConstantTimeEqual(statement.Text(1), hash))
        return std::nullopt;
    // With last_seen 1000 and a limit of 600 seconds, the key works at 1599 and is refused at
    // 1600. The limit is read at each check, so a changed setting also applies to sessions already
    // stored.
    if (statement.Int(4) + config_.Get().sessionIdleSeconds <= now)
        return std::nullopt;
    Principal principal;
    principal.sessionId = statement.Int(0);
    principal.userId = statement.Int(2);
    principal.enterpriseId = statement.Int(3);
    statement.Run();
    principal.userName = userName(principal.userId, prepare);
    return principal;
}

std::optional<Principal> Credentials::tokenPrincipal(const std::string& token, const Prepare& prepare)
{
    const std::int64_t now = clock_.Now();
    const auto hash = Sha256Hex(token);
    // Tickets are excluded, so a ticket cannot authenticate a request here. Joining the session is
    // what makes its revocation end the tokens bound to it, whose own rows stay unchanged.
    auto statement = prepare(
        "SELECT t.hash, t.user_id, t.app_id, t.enterprise_id, t.session_id, s.last_seen FROM tokens t "
        "LEFT JOIN sessions s ON s.id = t.session_id "
        "WHERE t.hash = ? AND t.kind <> 'ticket' AND t.revoked IS NULL AND t.expires > ? "
        "AND (t.session_id IS NULL OR s.revoked IS NULL)");
    statement.BindAll(hash, now);
    if (!statement.Step() || !ConstantTimeEqual(statement.Text(0), hash))
        return std::nullopt;
    // A token bound to a session also ends with that session's idle time, even if its own expiry
    // is later. Unbound tokens skip this test.
    if (!statement.IsNull(4) && statement.Int(5) + config_.Get().sessionIdleSeconds <= now)
        return std::nullopt;
    Principal principal;
    // A NULL user gives user id 0, for which userName returns an empty name without a query.
    principal.userId = statement.IsNull(1) ? 0 : statement.Int(1);
    principal.appId = statement.Text(2);
    principal.enterpriseId = statement.Int(3);
    principal.sessionId = statement.IsNull(4) ? 0 : statement.Int(4);
    principal.userName = userName(principal.userId, prepare);
    return principal;
}

std::string Credentials::userName(std::int64_t userId)
{
    return userName(userId, [this](const char* sql) { return store_.Prepare(sql); });
}

std::string Credentials::userName(std::int64_t userId, const Prepare& prepare)
{
    if (userId == 0)
        return {};
    auto statement = prepare("SELECT name FROM users WHERE id = ?");
    statement.BindAll(userId);
    return statement.Step() ? statement.Text(0) : std::string();
}

std::string Credentials::IssueToken(const std::string& kind, const Principal& principal, std::int64_t ttlSeconds,
                                    const std::string& scope)
{
    const std::string token = RandomKey();
    // Nothing is stored for an empty key, so callers must take an empty result as failure.
    // Otherwise such tokens would share one hash and overwrite each other's row.
    if (token.empty())
        return {};
    StoreToken(token, kind, principal, ttlSeconds, scope);
    return token;
}

void Credentials::StoreToken(const std::string& token, const std::string& kind, const Principal& principal,
                             std::int64_t ttlSeconds, const std::string& scope)
{
    const std::int64_t now = clock_.Now();
    // Storing a known token again replaces its data and lifts a revocation. With now 1000 and a
    // ttl of 60, expires is 1060: the token works at 1059 and is refused at 1060.
    store_
        .Prepare("INSERT INTO tokens(hash, kind, user_id, app_id, enterprise_id, session_id, created, expires, revoked, "
                 "scope) VALUES(?, ?, ?, ?, ?, ?, ?, ?, NULL, ?) ON CONFLICT(hash) DO UPDATE SET kind = excluded.kind, "
                 "user_id = excluded.user_id, app_id = excluded.app_id, enterprise_id = excluded.enterprise_id, "
                 "session_id = excluded.session_id, created = excluded.created, expires = excluded.expires, "
                 "revoked = NULL, scope = excluded.scope")
        .BindAll(Sha256Hex(token), kind, optionalId(principal.userId), principal.appId, principal.enterpriseId,
                 optionalId(principal.sessionId), now, now + ttlSeconds, scope)
        .Run();
}

void Credentials::StoreSession(const std::string& key, std::int64_t userId, std::int64_t enterpriseId)
{
    const std::int64_t now = clock_.Now();
    // A new row has no login, so only the idle limit or a revocation ends it. For a known key,
    // created and login_id keep their values.
    store_
        .Prepare("INSERT INTO sessions(key_hash, login_id, user_id, enterprise_id, created, last_seen, revoked) "
                 "VALUES(?, NULL, ?, ?, ?, ?, NULL) ON CONFLICT(key_hash) DO UPDATE SET user_id = excluded.user_id, "
                 "enterprise_id = excluded.enterprise_id, last_seen = excluded.last_seen, revoked = NULL")
        .BindAll(Sha256Hex(key), userId, enterpriseId, now, now)
        .Run();
}

bool Credentials::RevokeSessions(const std::string& userName, const std::string& reason)
{
    auto user = store_.Prepare("SELECT id FROM users WHERE name = ?");
    user.BindAll(userName);
    if (!user.Step())
        return false;
    // Sessions already revoked are skipped and so keep their first reason. The result is true even
    // if no session was live.
    store_.Prepare("UPDATE sessions SET revoked = ? WHERE user_id = ? AND revoked IS NULL")
        .BindAll(reason, user.Int(0))
        .Run();
    return true;
}

std::optional<Principal> Credentials::CheckUser(const std::string& name, const std::string& passwordMd5)
{
    auto statement = store_.Prepare("SELECT id, pwd_salt, pwd_hash FROM users WHERE name = ?");
    statement.BindAll(name);
    if (!statement.Step())
        return std::nullopt;
    // The salt is kept per user, so the row must be read before the hash can be computed. A wrong
    // password gives the same empty result as an unknown name.
    if (!ConstantTimeEqual(PasswordHash(passwordMd5, statement.Text(1)), statement.Text(2)))
        return std::nullopt;
    Principal principal;
    principal.userId = statement.Int(0);
    principal.userName = name;
    principal.enterpriseId = FirstEnterprise(store_, principal.userId);
    return principal;
}

std::optional<Principal> Credentials::CheckApp(const std::string& appId, const std::string& secret)
{
    auto statement =
        store_.Prepare("SELECT secret_salt, secret_hash, enterprise_id, owner_user_id FROM apps WHERE app_id = ?");
    statement.BindAll(appId);
    if (!statement.Step())
        return std::nullopt;
    // The plain secret is reduced to its MD5 hex first, so that PasswordHash gets the same kind of
    // input as in CheckUser.
    if (!ConstantTimeEqual(PasswordHash(Md5Hex(secret), statement.Text(0)), statement.Text(1)))
        return std::nullopt;
    Principal principal;
    principal.appId = appId;
    principal.enterpriseId = statement.Int(2);
    principal.userId = statement.IsNull(3) ? 0 : statement.Int(3);
    principal.userName = userName(principal.userId);
    return principal;
}

std::int64_t FirstEnterprise(Store& store, std::int64_t userId)
{
    // The order makes the choice stable: a member of enterprises 7 and 3 gets 3.
    auto statement =
        store.Prepare("SELECT enterprise_id FROM memberships WHERE user_id = ? ORDER BY enterprise_id LIMIT 1");
    statement.BindAll(userId);
    return statement.Step() ? statement.Int(0) : 0;
}

} // namespace LocalCloud
