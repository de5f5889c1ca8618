#include "platform/cloud/hub/Hub.h"

#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/cloud/http/RequestTarget.h"

namespace LocalCloud {

namespace {

using WebSocketServer = websocketpp::server<websocketpp::config::asio>;
using Handle = websocketpp::connection_hdl;
using SteadyClock = std::chrono::steady_clock;

// How long Close waits for the clients to answer the closing handshake.
constexpr auto closeGrace = std::chrono::seconds(2);
// How long a closing socket that does not answer keeps its connection.
constexpr long closeHandshakeMs = 2000;
constexpr std::int64_t shortestPingMs = 50;
// How often the hub looks whether a ping round is due (settings change meanwhile).
constexpr std::int64_t longestTickMs = 1000;

// Who counts against the per-principal socket limit.
std::string principalKey(const Principal& principal)
{
    return std::to_string(principal.enterpriseId) + "/" + std::to_string(principal.userId) + "/" + principal.appId;
}

} // namespace

std::string HubChannel(const std::string& target)
{
    const auto parsed = ParseRequestTarget(target, {});
    const auto& segments = parsed.segments;
    if (segments.size() != 3 || segments[0] != "hub" || segments[1] != "socket")
        return {};
    return segments[2];
}

struct Hub::Sockets
{
    explicit Sockets(HubRules given) : rules(std::move(given)) {}

    struct Socket
    {
        std::string channel;
        std::string principal;
        std::int64_t enterpriseId = 0;
        CloudRequest handshake;
        // Pings sent since the last pong.
        int unanswered = 0;
        // Welcomed: publications go to it from then on.
        bool open = false;
    };

    HubRules rules;
    WebSocketServer server;
    std::thread thread;
    int port = 0;
    bool closing = false;
    std::mutex mutex;
    // Held while a publication goes out, and while a socket leaves the lists:
    // a socket taken off receives nothing sent after.
    std::mutex delivering;
    std::condition_variable changed;
    // Accepted sockets; guarded by mutex. The library is called outside the
    // lock, so none of its handlers can meet it taken.
    std::map<Handle, Socket, std::owner_less<Handle>> sockets;
    WebSocketServer::timer_ptr pingTimer;
    // When sockets were last pinged; only the hub's thread uses it.
    SteadyClock::time_point lastRound = SteadyClock::now();

    bool validate(Handle handle)
    {
        const auto connection = server.get_con_from_hdl(handle);
        CloudRequest handshake;
        handshake.method = "GET";
        handshake.target = connection->get_resource();
        for (const char* name : {"access_token", "cookie"})
            handshake.headers[name] = connection->get_request_header(name);
        const auto channel = HubChannel(handshake.target);
        if (channel.empty()) {
            connection->set_status(websocketpp::http::status_code::not_found);
            return false;
        }
        const auto principal = rules.authenticate(handshake);
        const int status = !principal                                        ? 401
                           : !rules.mayUse(channel, principal->enterpriseId) ? 403
                                                                              : admit(handle, channel, *principal, handshake);
        rules.handshakeDone(status, principal ? principal->Name() : std::string());
        if (status == 101)
            return true;
        connection->set_status(static_cast<websocketpp::http::status_code::value>(status));
        return false;
    }

    // 101 when the socket is within the limits (it is then listed), else the refusal's status.
    int admit(Handle handle, const std::string& channel, const Principal& principal, const CloudRequest& handshake)
    {
        const auto limits = rules.limits();
        const auto share = std::max<std::int64_t>(1, limits.sockets / std::max<std::int64_t>(1, rules.enterprises()));
        const auto key = principalKey(principal);
        std::lock_guard<std::mutex> lock(mutex);
        std::int64_t ofPrincipal = 0;
        std::int64_t ofEnterprise = 0;
        for (const auto& entry : sockets) {
            ofPrincipal += entry.second.principal == key ? 1 : 0;
            ofEnterprise += entry.second.enterpriseId == principal.enterpriseId ? 1 : 0;
        }
        if (ofPrincipal >= limits.socketsPerPrincipal)
            return 429;
        if (ofEnterprise >= share || static_cast<std::int64_t>(sockets.size()) >= limits.sockets)
            return 503;
        sockets[handle] = Socket{channel, key, principal.enterpriseId, handshake, 0, false};
        return 101;
    }

    std::vector<Handle> openSockets(const std::string& channel)
    {
        std::vector<Handle> handles;
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& [handle, socket] : sockets)
            if (socket.open && (channel.empty() || socket.channel == channel))
                handles.push_back(handle);
        return handles;
    }

    void opened(Handle handle)
    {
        const auto connection = server.get_con_from_hdl(handle);
        connection->set_close_handshake_timeout(closeHandshakeMs);
        const auto channel = HubChannel(connection->get_resource());
        auto welcome = web::json::value::object();
        welcome["type"] = web::json::value::string("welcome");
        welcome["channel"] = web::json::value::string(channel);
        // Sent before the socket is open to publications, so that it comes first, and
        // with delivering held, so that a publication after the welcome reaches it.
        std::lock_guard<std::mutex> delivery(delivering);
        websocketpp::lib::error_code ignored;
        server.send(handle, welcome.serialize(), websocketpp::frame::opcode::text, ignored);
        std::lock_guard<std::mutex> lock(mutex);
        const auto socket = sockets.find(handle);
        if (socket != sockets.end())
            socket->second.open = true;
    }

    void closed(Handle handle)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            sockets.erase(handle);
        }
        changed.notify_all();
    }

    void ponged(Handle handle)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto socket = sockets.find(handle);
        if (socket != sockets.end())
            socket->second.unanswered = 0;
    }

    // Takes the socket off the lists at once and closes it on the hub's thread.
    void drop(Handle handle, const std::string& reason)
    {
        std::lock_guard<std::mutex> delivery(delivering);
        unlist(handle);
        closeSoon(handle, reason);
    }

    // With delivering held.
    void unlist(Handle handle)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            sockets.erase(handle);
        }
        changed.notify_all();
    }

    void closeSoon(Handle handle, const std::string& reason)
    {
        server.get_io_service().post([this, handle, reason] {
            websocketpp::lib::error_code ignored;
            server.close(handle, websocketpp::close::status::policy_violation, reason, ignored);
            // A client that reads nothing never takes the close frame queued behind its unread data.
            server.set_timer(closeHandshakeMs, [this, handle](const websocketpp::lib::error_code& cancelled) {
                if (cancelled)
                    return;
                websocketpp::lib::error_code gone;
                const auto connection = server.get_con_from_hdl(handle, gone);
                if (!gone && connection->get_state() != websocketpp::session::state::closed)
                    connection->terminate(websocketpp::lib::error_code());
            });
        });
    }

    // On any thread: the store's read connections answer, not its lock.
    void revalidate()
    {
        std::vector<std::pair<Handle, CloudRequest>> listed;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const auto& [handle, socket] : sockets)
                listed.emplace_back(handle, socket.handshake);
        }
        for (const auto& [handle, handshake] : listed)
            if (!rules.authenticate(handshake))
                drop(handle, "credential revoked");
    }

    // On the hub's thread: sockets that answered neither of the last two pings go, the others are pinged.
    void ping()
    {
        std::vector<std::pair<Handle, bool>> listed;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto& [handle, socket] : sockets)
                if (socket.open)
                    listed.emplace_back(handle, ++socket.unanswered > 2);
        }
        for (const auto& [handle, silent] : listed) {
            websocketpp::lib::error_code ignored;
            if (silent)
                drop(handle, "no answer to pings");
            else
                server.ping(handle, "", ignored);
        }
    }

    void armPing()
    {
        const auto interval = std::chrono::milliseconds(std::max(shortestPingMs, rules.limits().pingMs));
        pingTimer = server.set_timer(std::min(interval.count(), longestTickMs),
                                     [this, interval](const websocketpp::lib::error_code& error) {
                                         if (error || isClosing())
                                             return;
                                         if (SteadyClock::now() - lastRound >= interval) {
                                             lastRound = SteadyClock::now();
                                             ping();
                                             revalidate();
                                         }
                                         armPing();
                                     });
    }

    // On the hub's thread: no new sockets, every open one closed normally.
    void closeAll()
    {
        websocketpp::lib::error_code ignored;
        server.stop_listening(ignored);
        if (pingTimer)
            pingTimer->cancel();
        for (const auto& handle : openSockets(""))
            server.close(handle, websocketpp::close::status::normal, "service stops", ignored);
    }

    bool isClosing()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return closing;
    }
};

Hub::Hub(HubRules rules) : sockets_(std::make_unique<Sockets>(std::move(rules)))
{
    auto& server = sockets_->server;
    // The library would print to the standard streams.
    server.clear_access_channels(websocketpp::log::alevel::all);
    server.clear_error_channels(websocketpp::log::elevel::all);
    server.init_asio();
    server.set_reuse_addr(true);
    server.set_max_message_size(MaxMessageBytes);
    server.set_validate_handler([this](Handle handle) { return sockets_->validate(handle); });
    server.set_open_handler([this](Handle handle) { sockets_->opened(handle); });
    server.set_close_handler([this](Handle handle) { sockets_->closed(handle); });
    server.set_fail_handler([this](Handle handle) { sockets_->closed(handle); });
    server.set_pong_handler([this](Handle handle, const std::string&) { sockets_->ponged(handle); });
}

Hub::~Hub()
{
    Close();
}

bool Hub::Open(int port, std::string& error)
{
    auto& server = sockets_->server;
    websocketpp::lib::error_code failure;
    const websocketpp::lib::asio::ip::tcp::endpoint address(websocketpp::lib::asio::ip::address_v4::loopback(),
                                                            static_cast<unsigned short>(port));
    server.listen(address, failure);
    if (!failure)
        server.start_accept(failure);
    websocketpp::lib::asio::error_code endpointError;
    const auto bound = failure ? address : server.get_local_endpoint(endpointError);
    if (failure || endpointError) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + " for the hub: " + failure.message();
        return false;
    }
    sockets_->port = bound.port();
    sockets_->armPing();
    sockets_->thread = std::thread([this] {
        try {
            sockets_->server.run();
        } catch (const std::exception&) {
            // The loop ends; the hub then serves no more.
        }
    });
    return true;
}

int Hub::Port() const
{
    return sockets_->port;
}

int Hub::Publish(const std::string& channel, const web::json::value& object)
{
    if (channel.empty())
        return 0;
    const std::string text = object.serialize();
    const auto queueBytes = static_cast<std::size_t>(std::max<std::int64_t>(0, sockets_->rules.limits().queueBytes));
    int delivered = 0;
    std::lock_guard<std::mutex> delivery(sockets_->delivering);
    for (const auto& handle : sockets_->openSockets(channel)) {
        websocketpp::lib::error_code failure;
        const auto connection = sockets_->server.get_con_from_hdl(handle, failure);
        if (failure)
            continue;
        // A client that does not read would have the service keep all it is sent.
        if (connection->get_buffered_amount() + text.size() > queueBytes) {
            sockets_->unlist(handle);
            sockets_->closeSoon(handle, "too much unread");
            continue;
        }
        sockets_->server.send(handle, text, websocketpp::frame::opcode::text, failure);
        if (!failure)
            ++delivered;
    }
    return delivered;
}

void Hub::Revalidate()
{
    // Before the caller answers (a logout, say), not once the hub's thread comes to it.
    if (sockets_->thread.joinable())
        sockets_->revalidate();
}

void Hub::Close()
{
    auto& sockets = *sockets_;
    if (!sockets.thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(sockets.mutex);
        sockets.closing = true;
    }
    sockets.server.get_io_service().post([&sockets] { sockets.closeAll(); });
    {
        std::unique_lock<std::mutex> lock(sockets.mutex);
        sockets.changed.wait_for(lock, closeGrace, [&sockets] { return sockets.sockets.empty(); });
    }
    sockets.server.stop();
    sockets.thread.join();
}

} // namespace LocalCloud
