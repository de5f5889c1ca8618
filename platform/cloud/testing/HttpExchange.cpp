/*
 * Speaks just enough HTTP/1.1 over loopback TCP to send exact bytes and cut replies out of the
 * stream by their Content-Length. HttpExchange does one request on its own connection under one
 * overall deadline, while RawConnection keeps its socket and a buffer between calls, so bytes read
 * beyond one reply serve the next. Both connect, send and parse heads through the same helpers.
 */
#include "platform/cloud/testing/HttpExchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace LocalCloud::testing {

namespace {

// Owns the descriptor so that every return in HttpExchange closes it; -1, a failed connect, is
// held but not closed.
class Socket
{
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

bool sendAll(int fd, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the test process.
        const auto n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Expects the head without its closing blank line. A first space beyond the first line break
// belongs to a header, so such a status line is refused.
bool parseHead(const std::string& head, HttpResult& result)
{
    const auto lineEnd = head.find("\r\n");
    const auto firstSpace = head.find(' ');
    if (firstSpace == std::string::npos || firstSpace > lineEnd)
        return false;
    // For "HTTP/1.1 404 Not Found" the space is at 8, and atoi reads from 9 up to the next space:
    // 404.
    result.status = std::atoi(head.c_str() + firstSpace + 1);
    std::size_t at = lineEnd + 2;
    while (at < head.size()) {
        const auto end = head.find("\r\n", at);
        // The last header has no line break after it; end is then npos and substr stops at the end
        // of the head.
        const auto line = head.substr(at, end - at);
        at = end == std::string::npos ? head.size() : end + 2;
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        // Lower case lets callers look up "content-length" however the server spelt it. A repeated
        // header keeps its last value.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        const auto valueStart = line.find_first_not_of(' ', colon + 1);
        result.headers[name] = valueStart == std::string::npos ? std::string() : line.substr(valueStart);
    }
    return true;
}

// The caller owns the returned descriptor. A socket that was made but could not connect is closed
// here.
int connectLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace

RawConnection::RawConnection(int port) : fd_(connectLoopback(port)) {}

RawConnection::~RawConnection()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool RawConnection::Send(const std::string& bytes)
{
    return fd_ >= 0 && sendAll(fd_, bytes);
}

// Does at most one recv per call. A time-out leaves ended_ unset so the caller may try again; an
// end or error sets it for good.
bool RawConnection::receive(std::chrono::milliseconds wait)
{
    pollfd watched{fd_, POLLIN, 0};
    if (fd_ < 0 || ended_ || ::poll(&watched, 1, static_cast<int>(wait.count())) <= 0)
        return false;
    char buffer[65536];
    const auto n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
        ended_ = true;
        return false;
    }
    received_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// Each turn parses the buffer from its start and reads more only if a whole reply is not there
// yet. The wait applies to each read, not to the whole call.
std::vector<HttpResult> RawConnection::Replies(std::size_t count, std::chrono::milliseconds wait)
{
    std::vector<HttpResult> replies;
    while (replies.size() < count) {
        const auto headEnd = received_.find("\r\n\r\n");
        HttpResult reply;
        if (headEnd != std::string::npos && parseHead(received_.substr(0, headEnd), reply)) {
            const auto length = reply.headers.count("content-length") ? std::stoul(reply.headers["content-length"]) : 0;
            // With the blank line at 40 and a length of 5, 49 bytes must be there. A reply without
            // Content-Length, such as "100 Continue", counts as having no body.
            if (received_.size() >= headEnd + 4 + length) {
                reply.body = received_.substr(headEnd + 4, length);
                received_.erase(0, headEnd + 4 + length);
                replies.push_back(std::move(reply));
                continue;
            }
        }
        if (!receive(wait))
            break;
    }
    return replies;
}

bool RawConnection::EndsWithin(std::chrono::milliseconds wait)
{
    // Fixed once, so a peer that keeps sending cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!ended_) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // The result is ignored because false means either silence or the end; the loop condition
        // tells them apart.
        receive(left);
    }
    return true;
}

HttpResult HttpExchange(int port, const std::string& method, const std::string& target, const std::string& body,
                        const std::string& headers, int timeoutSeconds)
{
    HttpResult result;
    const Socket socket(connectLoopback(port));
    if (socket.fd() < 0) {
        result.error = "cannot connect";
        return result;
    }
    // The caller's headers are pasted in as they are, so each must bring its own line break.
    // "Connection: close" asks the server to mark the end of a reply without Content-Length by
    // closing.
    const std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nConnection: close\r\n" + headers +
                                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    if (!sendAll(socket.fd(), request)) {
        result.error = "cannot send";
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    std::string received;
    std::size_t bodyStart = std::string::npos;
    // npos means not known yet. Until a length is known, the loop reads on without evaluating the
    // sum.
    std::size_t expected = std::string::npos;
    char buffer[65536];
    while (expected == std::string::npos || received.size() < bodyStart + expected) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watched{socket.fd(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
            result.error = "timed out";
            return result;
        }
        const auto n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(n));
        // Searches all bytes so far, since the blank line may be split between two reads. Found at
        // 60, it puts the body at 64, and a Content-Length of 10 ends the loop at 74 bytes.
        if (bodyStart == std::string::npos && (bodyStart = received.find("\r\n\r\n")) != std::string::npos) {
            bodyStart += 4;
            if (!parseHead(received.substr(0, bodyStart - 4), result)) {
                result.error = "bad reply";
                return result;
            }
            if (result.headers.count("content-length")) {
                expected = std::stoul(result.headers["content-length"]);
                received.reserve(bodyStart + expected);
            }
        }
    }
    if (bodyStart == std::string::npos) {
        result.status = 0;
        result.error = "no reply";
        return result;
    }
    // An unknown length is npos here, which takes everything up to the close.
    result.body = received.substr(bodyStart, expected);
    return result;
}

} // namespace LocalCloud::testing
