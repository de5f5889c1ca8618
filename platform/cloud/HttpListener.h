#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/cloud/CloudReply.h"
#include "platform/cloud/CloudRequest.h"

namespace web::http::experimental::listener {
class http_listener;
}

namespace LocalCloud {

// Serves HTTP on 127.0.0.1 with cpprestsdk's listener and hands every request
// to one handler.
class HttpListener
{
public:
    using Handler = std::function<CloudReply(const CloudRequest&)>;

    explicit HttpListener(Handler handler);
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // Binds 127.0.0.1:port; port 0 takes a free port.
    bool Open(int port, std::string& error);
    int Port() const { return port_; }
    // Lets requests in progress finish (at most 5 s), then closes. Closing
    // while a handler still runs would crash cpprestsdk.
    void Close();

    // Largest request body taken.
    static constexpr std::size_t maxBodyBytes = 128u * 1024 * 1024;

private:
    bool openOn(int port, std::string& error);

    Handler handler_;
    std::unique_ptr<web::http::experimental::listener::http_listener> listener_;
    std::atomic<int> busy_{0};
    std::atomic<bool> closing_{false};
    int port_ = 0;
};

} // namespace LocalCloud
