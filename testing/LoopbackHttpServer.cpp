#include "testing/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler))
{
    using web::http::experimental::listener::http_listener;
    // Another program may take the port between the probe and the listen.
    for (int attempt = 0; attempt < 5 && !listener_; ++attempt) {
        port_ = freeLoopbackPort();
        auto listener = std::make_unique<http_listener>("http://127.0.0.1:" + std::to_string(port_));
        listener->support([this](web::http::http_request request) {
            ++busy_;
            handler_(std::move(request));
            --busy_;
        });
        try {
            listener->open().wait();
            listener_ = std::move(listener);
        } catch (const std::exception&) {
        }
    }
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    using namespace std::chrono_literals;
    for (int waited = 0; busy_ > 0 && waited < 500; ++waited)
        std::this_thread::sleep_for(10ms);
    if (listener_)
        listener_->close().wait();
}
