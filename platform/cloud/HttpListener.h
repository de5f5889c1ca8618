#pragma once

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/cloud/CloudReply.h"
#include "platform/cloud/CloudRequest.h"

namespace web::http {
class http_request;
namespace experimental::listener {
class http_listener;
}
} // namespace web::http

namespace LocalCloud {

// What the service decides about a request from its head, before the body is read.
struct Admission
{
    // Answered at once; the body is read and dropped.
    std::optional<CloudReply> refusal;
    // Non-empty: the body streams into this file instead of memory.
    std::string spoolFile;
};

// Serves HTTP on 127.0.0.1 with cpprestsdk's listener and hands every request
// to one handler. Bodies are kept in memory unless admission names a spool
// file; the handler may take that file (rename it), whatever is left of it
// afterwards is removed.
class HttpListener
{
public:
    using Handler = std::function<CloudReply(const CloudRequest&)>;
    using Admit = std::function<Admission(const CloudRequest& head)>;

    explicit HttpListener(Handler handler, Admit admit = {});
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // Binds 127.0.0.1:port; port 0 takes a free port.
    bool Open(int port, std::string& error);
    int Port() const { return port_; }
    // Lets requests in progress finish (at most 5 s), then closes. Closing
    // while a handler still runs would crash cpprestsdk.
    void Close();

    // Largest request body taken into memory, and into a spool file.
    static constexpr std::uint64_t maxBodyBytes = 128u * 1024 * 1024;
    static constexpr std::uint64_t maxSpooledBytes = 4ull * 1024 * 1024 * 1024;

private:
    bool openOn(int port, std::string& error);
    void serve(web::http::http_request request);

    Handler handler_;
    Admit admit_;
    std::unique_ptr<web::http::experimental::listener::http_listener> listener_;
    std::atomic<int> busy_{0};
    std::atomic<bool> closing_{false};
    int port_ = 0;
};

} // namespace LocalCloud
