/*
 * Keeps three kinds of rows: tickets that guard the form, logins found by their cookie key, and
 * sessions opened under a login. A session starts without a key, gets one from RenewSessionKey and
 * is live until it is revoked or idle too long. Logins and sessions end by a reason written into
 * revoked, not by deletion, so IsSuperseded can later tell why a session ended.
 */
#include "platform/cloud/services/account/Logins.h"

#include "platform/cloud/Clock.h"
#include "platform/cloud/Crypto.h"
#include "platform/cloud/ServiceConfig.h"
#include "platform/cloud/http/Cookies.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

constexpr std::int64_t ticketSeconds = 300;
constexpr std::int64_t loginSeconds = 8 * 3600;

// Why a session was revoked; the first two mean "logged in elsewhere".
constexpr const char* supersededReason = "superseded";
constexpr const char* elsewhereReason = "elsewhere";
constexpr const char* logoutReason = "logout";

} // namespace

std::string Logins::IssueTicket()
{
    const std::string ticket = "LT-" + RandomKey();
    const std::int64_t now = clock_.Now();
    // Expired tickets are cleared whenever a new one is issued. A ticket issued at 1000 expires at
    // 1300: UseTicket takes it at 1299 but not at 1300, the moment from which this DELETE may
    // remove it.
    store_.Prepare("DELETE FROM login_tickets WHERE expires <= ?").BindAll(now).Run();
    store_.Prepare("INSERT INTO login_tickets(lt_hash, expires, used) VALUES(?, ?, 0)")
        .BindAll(Sha256Hex(ticket), now + ticketSeconds)
        .Run();
    return ticket;
}

bool Logins::UseTicket(const std::string& ticket)
{
    // Test and mark are one statement, so two posts of the same ticket cannot both find used = 0;
    // a returned row shows that this call spent it.
    auto used = store_.Prepare(
        "UPDATE login_tickets SET used = 1 WHERE lt_hash = ? AND used = 0 AND expires > ? RETURNING lt_hash");
    used.BindAll(Sha256Hex(ticket), clock_.Now());
    const bool fresh = used.Step();
    if (fresh)
        used.Run();
    return fresh;
}

std::string Logins::Open(std::int64_t userId)
{
    const std::string key = RandomKey();
    const std::int64_t now = clock_.Now();
    store_.Prepare("INSERT INTO logins(key_hash, user_id, created, expires, revoked) VALUES(?, ?, ?, ?, NULL)")
        .BindAll(Sha256Hex(key), userId, now, now + loginSeconds)
        .Run();
    return key;
}

std::optional<Logins::Login> Logins::FromRequest(const CloudRequest& request)
{
    // A request may carry several cookies of this name; stale ones are passed over and the first
    // that names a live login wins.
    for (const auto& key : CookieValues(request.Header("cookie"), loginCookie)) {
        const auto hash = Sha256Hex(key);
        auto statement =
            store_.Prepare("SELECT id, user_id, key_hash FROM logins WHERE key_hash = ? AND revoked IS NULL AND expires > ?");
        statement.BindAll(hash, clock_.Now());
        if (statement.Step() && ConstantTimeEqual(statement.Text(2), hash))
            return Login{statement.Int(0), statement.Int(1)};
    }
    return std::nullopt;
}

void Logins::Close(const Login& login)
{
    store_
        .Prepare("UPDATE tokens SET revoked = ?1 WHERE revoked IS NULL AND session_id IN "
                 "(SELECT id FROM sessions WHERE login_id = ?2)")
        .BindAll(std::string(logoutReason), login.id)
        .Run();
    // Sessions already revoked keep their first reason, so a superseded session still reads as
    // superseded after the logout.
    store_.Prepare("UPDATE sessions SET revoked = ? WHERE login_id = ? AND revoked IS NULL")
        .BindAll(std::string(logoutReason), login.id)
        .Run();
    store_.Prepare("UPDATE logins SET revoked = ? WHERE id = ?").BindAll(std::string(logoutReason), login.id).Run();
}

void Logins::OpenSession(const Login& login, std::int64_t enterpriseId)
{
    auto singleSession = store_.Prepare("SELECT single_session FROM users WHERE id = ?");
    singleSession.BindAll(login.userId);
    const bool alone = singleSession.Step() && singleSession.Int(0) != 0;
    // With alone 0 the second branch is false and just this login's sessions end; with 1 the
    // user's sessions under other logins end too. It must run before the INSERT, or it would
    // revoke the new session as well.
    store_
        .Prepare("UPDATE sessions SET revoked = ? WHERE revoked IS NULL AND (login_id = ? OR (? = 1 AND user_id = ?))")
        .BindAll(std::string(supersededReason), login.id, std::int64_t(alone ? 1 : 0), login.userId)
        .Run();
    const std::int64_t now = clock_.Now();
    store_
        .Prepare("INSERT INTO sessions(key_hash, login_id, user_id, enterprise_id, created, last_seen, revoked) "
                 "VALUES(NULL, ?, ?, ?, ?, ?, NULL)")
        .BindAll(login.id, login.userId, enterpriseId, now, now)
        .Run();
}

std::optional<Logins::Session> Logins::CurrentSession(const Login& login)
{
    auto statement = store_.Prepare(
        "SELECT id, enterprise_id FROM sessions WHERE login_id = ? AND revoked IS NULL AND last_seen + ? > ? "
        "ORDER BY id DESC LIMIT 1");
    // With an idle limit of 600 and last_seen 1000, the session is live at 1599 and gone at 1600.
    statement.BindAll(login.id, config_.Get().sessionIdleSeconds, clock_.Now());
    if (!statement.Step())
        return std::nullopt;
    return Session{statement.Int(0), statement.Int(1)};
}

std::string Logins::RenewSessionKey(const Session& session)
{
    const std::string key = RandomKey();
    // Writing last_seen also restarts the idle time.
    store_.Prepare("UPDATE sessions SET key_hash = ?, last_seen = ? WHERE id = ?")
        .BindAll(Sha256Hex(key), clock_.Now(), session.id)
        .Run();
    return key;
}

bool Logins::IsSuperseded(const std::string& sessionKey)
{
    // Renewal overwrites the hash, so a session is found by its latest key alone.
    auto statement = store_.Prepare("SELECT revoked FROM sessions WHERE key_hash = ?");
    statement.BindAll(Sha256Hex(sessionKey));
    if (!statement.Step())
        return false;
    const auto reason = statement.OptionalText(0);
    return reason && (*reason == supersededReason || *reason == elsewhereReason);
}

} // namespace LocalCloud
