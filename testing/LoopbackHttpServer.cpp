/*
 * Opens a listener on a free loopback port and counts the handler calls in progress, which the
 * destructor watches before it closes the listener.
 */
#include "testing/LoopbackHttpServer.h"

#include "platform/os/LoopbackPort.h"

#include <chrono>
#include <thread>

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler))
{
    using web::http::experimental::listener::http_listener;
    // Another program may take the port between the probe and the listen.
    for (int attempt = 0; attempt < 5 && !listener_; ++attempt) {
        port_ = zkos::FreeLoopbackPort();
        auto listener = std::make_unique<http_listener>("http://127.0.0.1:" + std::to_string(port_));
        listener->support([this](web::http::http_request request) {
            ++busy_;
            handler_(std::move(request));
            --busy_;
        });
        try {
            listener->open().wait();
            // Kept only once open has succeeded: a non-null listener_ ends the loop and is what
            // isOpen reports. After five failures it stays null.
            listener_ = std::move(listener);
        } catch (const std::exception&) {
        }
    }
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    using namespace std::chrono_literals;
    // 500 naps of 10 ms, so about 5 seconds at most.
    for (int waited = 0; busy_ > 0 && waited < 500; ++waited)
        std::this_thread::sleep_for(10ms);
    if (listener_)
        listener_->close().wait();
}
