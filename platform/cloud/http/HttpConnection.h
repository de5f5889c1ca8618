#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/cloud/http/CloudReply.h"
#include "platform/cloud/http/CloudRequest.h"
#include "platform/cloud/http/HttpHead.h"

namespace LocalCloud {

// What the service decides about a request from its head, before the body is read.
struct Admission
{
    // Answered at once, the body left unread (the connection then ends).
    std::optional<CloudReply> refusal;
    // Non-empty: the body streams into this file instead of memory.
    std::string spoolFile;
};

// Limits and waits of the HTTP layer.
struct HttpSettings
{
    HeadLimits head;
    // Largest request body taken into memory, and into a spool file.
    std::uint64_t maxBodyBytes = 128ull * 1024 * 1024;
    std::uint64_t maxSpooledBytes = 4ull * 1024 * 1024 * 1024;
    // A connection waits this long for the next request, then ends.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(120)};
    // A head must be whole this long after its first byte.
    std::chrono::milliseconds headTimeout{std::chrono::seconds(60)};
    // A body or a reply may stand still this long (the clients' own time-out).
    std::chrono::milliseconds stallTimeout{std::chrono::seconds(1800)};
    // After a reply that leaves a body unread, what the client still sends is
    // read and dropped for this long, so that it gets the reply.
    std::chrono::milliseconds lingerTimeout{std::chrono::seconds(2)};
    // Closing lets requests in progress finish for this long.
    std::chrono::milliseconds closeGrace{std::chrono::seconds(5)};
    std::size_t maxConnections = 256;
};

using HttpHandler = std::function<CloudReply(const CloudRequest&)>;
using HttpAdmit = std::function<Admission(const CloudRequest& head)>;

// How a connection tells its listener that it works on a request.
struct RequestGate
{
    // A request began to arrive; false when the listener closes (the
    // connection then ends).
    std::function<bool()> begin;
    // Its reply went out; false when the listener closes.
    std::function<bool()> end;
};

// Serves the requests of one connection in their order (pipelined ones too):
// reads each head within the limits, asks for admission, answers
// "Expect: 100-continue", reads the body into memory or its spool file
// (Content-Length or chunked, counted as it arrives), calls the handler and
// writes the reply.
class HttpConnection
{
public:
    HttpConnection(int socket, const HttpSettings& settings, const HttpHandler& handler, const HttpAdmit& admit,
                   RequestGate gate);

    // Returns when the connection is to end; the caller closes the socket.
    void Serve();

private:
    enum class Next { KeepAlive, Close, Linger };
    enum class Sink { Memory, File };

    Next serveRequest(const HttpHead& head);
    // Reads the body into request.body or the spool file; a refusal when it cannot.
    std::optional<HttpRefusal> readBody(const HttpHead& head, CloudRequest& request, int spool,
                                        std::uint64_t limit);
    bool readMore();
    bool send(const CloudReply& reply, const std::string& method, bool closing);
    Next refuse(const HttpRefusal& refusal, Next next);
    void linger();

    int socket_;
    const HttpSettings& settings_;
    const HttpHandler& handler_;
    const HttpAdmit& admit_;
    RequestGate gate_;
    // Bytes received and not yet used: the start of the next request.
    std::string received_;
};

} // namespace LocalCloud
