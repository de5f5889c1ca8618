#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <cpprest/http_listener.h>

// An HTTP server on 127.0.0.1, at a port free when it starts, that hands every
// request to the handler on cpprestsdk's threads.
class LoopbackHttpServer
{
public:
    using Handler = std::function<void(web::http::http_request)>;

    explicit LoopbackHttpServer(Handler handler);
    // Waits, bounded, for handlers still running before closing: closing the
    // listener under a running handler (a request whose client gave up on it)
    // crashes cpprestsdk.
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool isOpen() const { return listener_ != nullptr; }
    // "http://127.0.0.1:<port>".
    std::wstring baseUri() const { return L"http://127.0.0.1:" + std::to_wstring(port_); }

private:
    Handler handler_;
    int port_ = 0;
    std::atomic<int> busy_{0};
    std::unique_ptr<web::http::experimental::listener::http_listener> listener_;
};
