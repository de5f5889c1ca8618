#include "platform/cloud/HttpListener.h"


#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include <cpprest/http_listener.h>

#include "platform/os/LoopbackPort.h"

namespace LocalCloud {

namespace http = web::http;

namespace {

// As long as the clients wait for a reply.
constexpr int listenerTimeoutSeconds = 1800;

CloudRequest toCloudRequest(const http::http_request& request, std::vector<unsigned char> body)
{
    CloudRequest converted;
    converted.method = request.method();
    converted.target = request.request_uri().to_string();
    for (const auto& [name, value] : request.headers()) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        converted.headers[lower] = value;
    }
    converted.body.assign(body.begin(), body.end());
    return converted;
}

void send(const http::http_request& request, const CloudReply& reply)
{
    http::http_response response(static_cast<http::status_code>(reply.status));
    response.set_body(reply.body, reply.contentType);
    request.reply(response).then([](pplx::task<void> sent) {
        try {
            sent.get();
        } catch (const std::exception&) {
            // The client went away; nothing is left to tell it.
        }
    });
}

} // namespace

HttpListener::HttpListener(Handler handler) : handler_(std::move(handler)) {}

HttpListener::~HttpListener()
{
    Close();
}

bool HttpListener::Open(int port, std::string& error)
{
    if (port != 0)
        return openOn(port, error);
    // The listener cannot report the port it was given for 0, so one is found first.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int candidate = zkos::FreeLoopbackPort();
        if (candidate != 0 && openOn(candidate, error))
            return true;
    }
    return false;
}

bool HttpListener::openOn(int port, std::string& error)
{
    http::experimental::listener::http_listener_config config;
    config.set_timeout(std::chrono::seconds(listenerTimeoutSeconds));
    auto listener = std::make_unique<http::experimental::listener::http_listener>(
        "http://127.0.0.1:" + std::to_string(port), config);
    listener->support([this](http::http_request request) {
        if (closing_) {
            send(request, NoSuchEndpoint());
            return;
        }
        ++busy_;
        if (request.headers().content_length() > maxBodyBytes) {
            CloudReply tooLarge = BadRequest("body too large");
            tooLarge.status = 413;
            send(request, tooLarge);
            --busy_;
            return;
        }
        request.extract_vector().then([this, request](pplx::task<std::vector<unsigned char>> body) {
            try {
                send(request, handler_(toCloudRequest(request, body.get())));
            } catch (const std::exception&) {
                send(request, BadRequest("unreadable request"));
            }
            --busy_;
        });
    });
    try {
        listener->open().wait();
    } catch (const std::exception& failure) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + failure.what();
        return false;
    }
    listener_ = std::move(listener);
    port_ = port;
    return true;
}

void HttpListener::Close()
{
    if (!listener_)
        return;
    closing_ = true;
    for (int waited = 0; busy_ > 0 && waited < 500; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    try {
        listener_->close().wait();
    } catch (const std::exception&) {
    }
    listener_.reset();
}

} // namespace LocalCloud
