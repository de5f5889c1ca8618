/*
 * Accepts loopback connections on one thread and serves them on a pool of worker threads. The
 * acceptor puts each socket in connections_ and queues a pointer to it in waiting_; a worker takes
 * it from there, runs an HttpConnection on it without holding the lock, then closes and removes
 * it. The mutex and the one condition variable tie together acceptor, workers and Close. Close
 * depends on its order: stop the acceptor, wait for busy requests, shut the sockets down, join the
 * workers.
 */
#include "platform/cloud/http/HttpListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/cloud/http/HttpReplyHead.h"
#include "platform/cloud/http/SocketIo.h"

namespace LocalCloud {

namespace {

constexpr int backlog = 128;

bool makeNonBlocking(int fd)
{
    // The current flags are read first because F_SETFL replaces the whole set.
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// sendfile raises SIGPIPE when the peer is gone; blocked in a serving thread
// it stays pending there and the call fails with EPIPE instead.
void blockBrokenPipe()
{
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

} // namespace

HttpListener::HttpListener(Handler handler, Admit admit, HttpSettings settings)
    : handler_(std::move(handler)), admit_(std::move(admit)), settings_(settings)
{
}

HttpListener::~HttpListener()
{
    Close();
}

bool HttpListener::Open(int port, std::string& error)
{
    const auto fail = [&](const char* step) {
        // errno goes into the text before close, which may overwrite it. Setting listening_ back
        // to -1 afterwards turns a later Close into a no-op.
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + step + ": " + std::strerror(errno);
        if (listening_ >= 0)
            ::close(listening_);
        listening_ = -1;
        return false;
    };
    listening_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening_ < 0)
        return fail("socket");
    const int on = 1;
    ::setsockopt(listening_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listening_, reinterpret_cast<sockaddr*>(&address), length) != 0)
        return fail("bind");
    if (::listen(listening_, backlog) != 0 || !makeNonBlocking(listening_))
        return fail("listen");
    // With port 0 the system picks the port at bind, so the real number has to be read back into
    // address before port_ is set.
    if (::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return fail("getsockname");
    if (::pipe2(wake_, O_CLOEXEC) != 0)
        return fail("pipe");
    port_ = ntohs(address.sin_port);
    // Started last: every failure above can return without a thread to join, and the thread finds
    // both descriptors it polls ready.
    acceptor_ = std::thread([this] { acceptConnections(); });
    return true;
}

void HttpListener::acceptConnections()
{
    pollfd watched[2] = {{listening_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            return;
        // Checked before the listening socket, so a stop request wins over clients that are still
        // waiting to be accepted.
        if (watched[1].revents)
            return;
        if (!(watched[0].revents & POLLIN))
            continue;
        // The listening socket is non-blocking, so if the client has gone since poll, this returns
        // -1 instead of hanging where the wake pipe goes unseen.
        const int socket = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket >= 0)
            queueConnection(socket);
    }
}

void HttpListener::queueConnection(int socket)
{
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard<std::mutex> lock(mutex_);
    if (connections_.size() >= settings_.maxConnections) {
        const auto busy = TextReply(503, "too many connections");
        SendAll(socket, ReplyHead(busy, busy.body.size(), true) + busy.body, std::chrono::milliseconds(100));
        ::close(socket);
        return;
    }
    connections_.push_back({socket, false});
    // List elements keep their address while others come and go, so this pointer holds until the
    // serving worker removes the connection.
    waiting_.push_back(&connections_.back());
    // Idle workers not yet woken count once each: every waiting connection needs its own.
    if (waiting_.size() > idleWorkers_) {
        // Starting a thread is slow on some machines: the pool keeps them.
        workers_.emplace_back([this] { serveConnections(); });
        // The new thread counts as idle before it runs. With one idle worker and two waiting
        // connections one thread is started and the count becomes 2; each worker takes itself off
        // when it picks up a connection.
        ++idleWorkers_;
    }
    // Close may wait on the same condition variable, so waking a single thread could miss the
    // workers.
    changed_.notify_all();
}

void HttpListener::serveConnections()
{
    blockBrokenPipe();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || closing_; });
        // Reached with an empty queue only when closing. Connections still queued at that point
        // are taken first, so their sockets get closed and removed too.
        if (waiting_.empty())
            return;
        Connection& connection = *waiting_.front();
        waiting_.pop_front();
        --idleWorkers_;
        lock.unlock();
        RequestGate gate{[this, &connection] { return beginRequest(connection); },
                         [this, &connection] { return endRequest(connection); }};
        HttpConnection(connection.socket, settings_, handler_, admit_, std::move(gate)).Serve();
        lock.lock();
        // Closed under the lock, so that Close never shuts down a reused descriptor.
        ::close(connection.socket);
        connections_.remove_if([&connection](const Connection& kept) { return &kept == &connection; });
        ++idleWorkers_;
        changed_.notify_all();
    }
}

// Testing closing_ and setting busy under one lock leaves no gap: either Close sees the connection
// busy and spares it for the grace time, or the request is turned down here.
bool HttpListener::beginRequest(Connection& connection)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (closing_)
        return false;
    connection.busy = true;
    return true;
}

bool HttpListener::endRequest(Connection& connection)
{
    std::lock_guard<std::mutex> lock(mutex_);
    connection.busy = false;
    // Only Close waits for a request's end; idle workers need not wake.
    if (closing_)
        changed_.notify_all();
    return !closing_;
}

void HttpListener::Close()
{
    // Covers a listener that never opened and a second call, such as the destructor's after an
    // explicit Close.
    if (listening_ < 0)
        return;
    {
        // Connections waiting for a request end now.
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        for (const auto& connection : connections_)
            if (!connection.busy)
                ::shutdown(connection.socket, SHUT_RDWR);
        changed_.notify_all();
    }
    const char stop = 0;
    [[maybe_unused]] const auto written = ::write(wake_[1], &stop, 1);
    // The acceptor has to be gone before its descriptor is closed. After the join nobody adds
    // connections or workers either, so the shutdown below reaches every remaining connection.
    acceptor_.join();
    ::close(listening_);
    listening_ = -1;
    {
        // The others get the grace time, then their sockets are shut down too,
        // which ends their reads and writes; their handlers run to their end.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, settings_.closeGrace, [this] {
            return std::none_of(connections_.begin(), connections_.end(),
                                [](const Connection& connection) { return connection.busy; });
        });
        for (const auto& connection : connections_)
            ::shutdown(connection.socket, SHUT_RDWR);
    }
    // The lock is released by now, as each worker needs it to remove its connection. workers_ can
    // be read without it because only the acceptor added to it.
    for (auto& worker : workers_)
        worker.join();
    workers_.clear();
    ::close(wake_[0]);
    ::close(wake_[1]);
}

} // namespace LocalCloud
