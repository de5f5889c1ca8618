#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace LocalCloud::testing {

struct HttpResult
{
    // 0 when no reply arrived.
    int status = 0;
    std::map<std::string, std::string> headers; // names lower-case
    std::string body;
    std::string error;
};

// One HTTP/1.1 exchange over a fresh loopback connection, with the request
// target sent byte for byte as given (no normalising, no encoding).
// headers: "Name: value" lines, each ending in "\r\n".
HttpResult HttpExchange(int port, const std::string& method, const std::string& target, const std::string& body = {},
                        const std::string& headers = {}, int timeoutSeconds = 30);

// A loopback connection that sends bytes as given and reads the replies that
// come back, for pipelining, limits and time-outs.
class RawConnection
{
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return fd_ >= 0; }
    // False when the bytes cannot all be sent (the peer closed).
    bool Send(const std::string& bytes);
    // The next `count` replies (interim "100 Continue" ones count too), each
    // head with its Content-Length body; fewer when the connection ends or
    // nothing arrives for `wait`.
    std::vector<HttpResult> Replies(std::size_t count, std::chrono::milliseconds wait = std::chrono::seconds(10));
    // Whether the peer ends the connection within `wait` (bytes arriving
    // meanwhile are kept for Replies).
    bool EndsWithin(std::chrono::milliseconds wait);

private:
    // Reads what arrives within wait; false when the peer ended or nothing came.
    bool receive(std::chrono::milliseconds wait);

    int fd_ = -1;
    bool ended_ = false;
    std::string received_;
};

} // namespace LocalCloud::testing
