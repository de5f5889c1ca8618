/*
 * Moves bytes over a non-blocking socket by trying the system call first and polling only when it
 * would block. ReadSome returns after the first successful read, while the two senders loop until
 * nothing is left. The timeout is given afresh to each poll, so it bounds a stall and not the
 * whole transfer, which may take longer as long as bytes keep moving.
 */
#include "platform/cloud/http/SocketIo.h"

#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>

#include <cerrno>

namespace LocalCloud {

namespace {

// Waits until the socket is ready for the events; false on time-out or failure.
IoResult waitFor(int socket, short events, IoTimeout timeout)
{
    pollfd watched{socket, events, 0};
    for (;;) {
        const int ready = ::poll(&watched, 1, static_cast<int>(timeout.count()));
        // poll also returns above zero for an error or hang-up on the socket; the caller's
        // repeated call then reports it.
        if (ready > 0)
            return IoResult::Ok;
        if (ready == 0)
            return IoResult::TimedOut;
        if (errno != EINTR)
            return IoResult::Failed;
    }
}

bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

} // namespace

IoResult ReadSome(int socket, char* buffer, std::size_t size, IoTimeout timeout, std::size_t& n)
{
    n = 0;
    for (;;) {
        const auto received = ::recv(socket, buffer, size, 0);
        if (received > 0) {
            n = static_cast<std::size_t>(received);
            return IoResult::Ok;
        }
        if (received == 0)
            return IoResult::Closed;
        if (!wouldBlock())
            return errno == ECONNRESET ? IoResult::Closed : IoResult::Failed;
        if (const auto waited = waitFor(socket, POLLIN, timeout); waited != IoResult::Ok)
            return waited;
    }
}

IoResult SendAll(int socket, std::string_view data, IoTimeout stall, bool moreFollows)
{
    // With MSG_NOSIGNAL a closed peer shows up as an error from send instead of a SIGPIPE.
    const int flags = MSG_NOSIGNAL | (moreFollows ? MSG_MORE : 0);
    while (!data.empty()) {
        const auto sent = ::send(socket, data.data(), data.size(), flags);
        if (sent > 0) {
            data.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && !wouldBlock())
            return IoResult::Failed;
        if (const auto waited = waitFor(socket, POLLOUT, stall); waited != IoResult::Ok)
            return waited;
    }
    return IoResult::Ok;
}

IoResult SendFilePart(int socket, int file, std::uint64_t offset, std::uint64_t length, IoTimeout stall)
{
    // sendfile raises SIGPIPE for a closed peer: the serving threads block it.
    auto at = static_cast<off_t>(offset);
    while (length > 0) {
        // One call is asked for at most 1 GiB, so 3 GiB takes at least three. sendfile advances at
        // by what it sent and leaves the file's own position alone.
        const std::size_t piece = length > (1u << 30) ? (1u << 30) : static_cast<std::size_t>(length);
        const auto sent = ::sendfile(socket, file, &at, piece);
        if (sent > 0) {
            length -= static_cast<std::uint64_t>(sent);
            continue;
        }
        if (sent == 0)
            return IoResult::Failed; // the file is shorter than it was
        if (!wouldBlock())
            return IoResult::Failed;
        if (const auto waited = waitFor(socket, POLLOUT, stall); waited != IoResult::Ok)
            return waited;
    }
    return IoResult::Ok;
}

} // namespace LocalCloud
