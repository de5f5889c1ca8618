/*
 * Runs a WebSocket server on a thread of its own and pushes serialized JSON to the sockets
 * subscribed to a channel. A handshake goes through validate, opened then lists the socket under
 * its channel, and closed takes it off the list. Publish copies the matching handles under the
 * mutex and sends once it is released. The library's handlers run on the hub's thread while
 * Publish and Close may be called from others, so the socket list and the closing flag are shared
 * under that mutex.
 */
#include "platform/cloud/Hub.h"

#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/cloud/RequestTarget.h"

namespace LocalCloud {

namespace {

using WebSocketServer = websocketpp::server<websocketpp::config::asio>;
using Handle = websocketpp::connection_hdl;

constexpr long pingMilliseconds = 30000;
// How long Close waits for the clients to answer the closing handshake.
constexpr auto closeGrace = std::chrono::seconds(2);

} // namespace

// Exactly three segments must remain after parsing: "/hub/socket/a%20b?x=1" gives "a b", while
// "/hub/socket" and "/hub/socket/a/b" give an empty text.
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
    explicit Sockets(Authenticate check) : authenticate(std::move(check)) {}

    Authenticate authenticate;
    WebSocketServer server;
    std::thread thread;
    int port = 0;
    // Guarded by mutex. Close sets it and nothing resets it, so a hub that was closed arms no
    // further pings.
    bool closing = false;
    std::mutex mutex;
    std::condition_variable changed;
    // Open sockets and their channels; guarded by mutex.
    std::map<Handle, std::string, std::owner_less<Handle>> channels;
    // Set by Open before the thread starts and touched only on the hub's thread after that, hence
    // without the lock.
    WebSocketServer::timer_ptr pingTimer;

    bool validate(Handle handle)
    {
        const auto connection = server.get_con_from_hdl(handle);
        // The handshake is recast as a CloudRequest so that the service can check it like any
        // other request. A header the client did not send arrives as an empty text.
        CloudRequest handshake;
        handshake.method = "GET";
        handshake.target = connection->get_resource();
        for (const char* name : {"access_token", "cookie"})
            handshake.headers[name] = connection->get_request_header(name);
        // The target is checked before the credential, so a wrong path gets 404 even with a valid
        // token.
        if (HubChannel(handshake.target).empty()) {
            connection->set_status(websocketpp::http::status_code::not_found);
            return false;
        }
        if (!authenticate(handshake)) {
            connection->set_status(websocketpp::http::status_code::unauthorized);
            return false;
        }
        return true;
    }

    // The open sockets of the channel (all with an empty one). The library is
    // called outside the lock, so none of its handlers can meet it taken.
    std::vector<Handle> socketsOf(const std::string& channel)
    {
        std::vector<Handle> handles;
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& [handle, subscribed] : channels)
            if (channel.empty() || subscribed == channel)
                handles.push_back(handle);
        return handles;
    }

    void opened(Handle handle)
    {
        // Not empty here, because validate has refused such targets; socketsOf relies on that,
        // since it reads an empty channel as "all".
        const auto channel = HubChannel(server.get_con_from_hdl(handle)->get_resource());
        auto welcome = web::json::value::object();
        welcome["type"] = web::json::value::string("welcome");
        welcome["channel"] = web::json::value::string(channel);
        // Sent before the socket is listed, so that it comes first.
        websocketpp::lib::error_code ignored;
        server.send(handle, welcome.serialize(), websocketpp::frame::opcode::text, ignored);
        std::lock_guard<std::mutex> lock(mutex);
        channels[handle] = channel;
    }

    void closed(Handle handle)
    {
        {
            // Also reached for handshakes that failed and were never listed; erasing an unknown
            // handle does nothing.
            std::lock_guard<std::mutex> lock(mutex);
            channels.erase(handle);
        }
        changed.notify_all();
    }

    void armPing()
    {
        // A one-shot timer that arms itself again after each round. Cancelling it calls the
        // handler with an error, which ends the chain.
        pingTimer = server.set_timer(pingMilliseconds, [this](const websocketpp::lib::error_code& error) {
            if (error || isClosing())
                return;
            for (const auto& handle : socketsOf("")) {
                websocketpp::lib::error_code ignored;
                server.ping(handle, "", ignored);
            }
            armPing();
        });
    }

    // On the hub's thread: no new sockets, every open one closed normally.
    void closeAll()
    {
        // The overloads taking an error code do not throw, so one socket that is already gone does
        // not keep the others from being closed.
        websocketpp::lib::error_code ignored;
        server.stop_listening(ignored);
        if (pingTimer)
            pingTimer->cancel();
        for (const auto& handle : socketsOf(""))
            server.close(handle, websocketpp::close::status::normal, "service stops", ignored);
    }

    bool isClosing()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return closing;
    }
};

Hub::Hub(Authenticate authenticate) : sockets_(std::make_unique<Sockets>(std::move(authenticate)))
{
    auto& server = sockets_->server;
    // The library would print to the standard streams.
    server.clear_access_channels(websocketpp::log::alevel::all);
    server.clear_error_channels(websocketpp::log::elevel::all);
    server.init_asio();
    server.set_reuse_addr(true);
    server.set_validate_handler([this](Handle handle) { return sockets_->validate(handle); });
    server.set_open_handler([this](Handle handle) { sockets_->opened(handle); });
    server.set_close_handler([this](Handle handle) { sockets_->closed(handle); });
    // A refused or broken handshake ends here instead of in the close handler.
    server.set_fail_handler([this](Handle handle) { sockets_->closed(handle); });
}

// Destroying a std::thread that is still joinable would terminate the program, so the thread has
// to be joined first.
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
    // The endpoint is read back because port 0 lets the system choose; only the bound socket knows
    // the real number.
    const auto bound = failure ? address : server.get_local_endpoint(endpointError);
    if (failure || endpointError) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + " for the hub: " + failure.message();
        return false;
    }
    sockets_->port = bound.port();
    // The accept and this timer are pending before run starts, as run returns once it has no work
    // left. Arming it here also keeps pingTimer off two threads at once.
    sockets_->armPing();
    sockets_->thread = std::thread([this] {
        // An exception leaving a thread's function would terminate the whole program.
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

// Counts the sends the library accepted, not what clients received. A socket that closes after the
// handles were copied yields an error and is left out. An empty channel must return early, or the
// object would go to every socket.
int Hub::Publish(const std::string& channel, const web::json::value& object)
{
    const std::string text = object.serialize();
    int delivered = 0;
    if (channel.empty())
        return 0;
    for (const auto& handle : sockets_->socketsOf(channel)) {
        websocketpp::lib::error_code failure;
        sockets_->server.send(handle, text, websocketpp::frame::opcode::text, failure);
        if (!failure)
            ++delivered;
    }
    return delivered;
}

// Does nothing if the hub was not opened or is already closed. It joins the hub's thread, so it
// must not be called from there, for instance inside the authenticate callback.
void Hub::Close()
{
    auto& sockets = *sockets_;
    if (!sockets.thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(sockets.mutex);
        sockets.closing = true;
    }
    // Posted so that the timer and the closing handshakes are handled on the hub's thread.
    sockets.server.get_io_service().post([&sockets] { sockets.closeAll(); });
    {
        std::unique_lock<std::mutex> lock(sockets.mutex);
        // Each closed handler wakes this wait; it ends early once the last socket is gone.
        sockets.changed.wait_for(lock, closeGrace, [&sockets] { return sockets.channels.empty(); });
    }
    // Makes run return even if some clients have not answered, without which join could block on
    // them.
    sockets.server.stop();
    sockets.thread.join();
}

} // namespace LocalCloud
