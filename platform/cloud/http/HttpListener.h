#pragma once

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/cloud/http/HttpConnection.h"

namespace LocalCloud {

// Serves HTTP/1.1 on 127.0.0.1 and hands every request to one handler. Each
// connection is served by one thread of a pool that grows as connections
// come (at most maxConnections at once; more are answered 503); threads stay
// for the next connection. Bodies are kept in memory unless admission names a spool file; the
// handler may take that file (rename it), whatever is left of it afterwards
// is removed.
class HttpListener
{
public:
    using Handler = HttpHandler;
    using Admit = HttpAdmit;

    explicit HttpListener(Handler handler, Admit admit = {}, HttpSettings settings = {});
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // Binds 127.0.0.1:port; port 0 takes a free port.
    bool Open(int port, std::string& error);
    int Port() const { return port_; }
    // Stops taking connections, lets requests in progress finish (at most
    // closeGrace), ends every connection and returns once no handler runs.
    void Close();

private:
    struct Connection
    {
        int socket = -1;
        bool busy = false;
    };

    void acceptConnections();
    void queueConnection(int socket);
    void serveConnections();
    bool beginRequest(Connection& connection);
    bool endRequest(Connection& connection);

    Handler handler_;
    Admit admit_;
    HttpSettings settings_;
    int listening_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::thread acceptor_;
    // Guards everything below: a connection begins a request only while the
    // listener is not closing, in one step.
    std::mutex mutex_;
    std::condition_variable changed_;
    // Connections accepted and not yet ended; the waiting ones are queued.
    std::list<Connection> connections_;
    std::list<Connection*> waiting_;
    std::vector<std::thread> workers_;
    std::size_t idleWorkers_ = 0;
    bool closing_ = false;
};

} // namespace LocalCloud
