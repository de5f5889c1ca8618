#pragma once

#include <string>

#include <sys/types.h>

// A virtual X server of its own for a test: Xvfb on the first free display
// number (tried again when another server took it first), stopped when this goes.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False, with the reason, when Xvfb is missing or gives no display in time.
    bool start(std::string& reason, const std::string& screen = "320x240x24");
    // ":N" once started.
    const std::string& display() const { return display_; }

private:
    bool startOnce(std::string& reason, const std::string& screen);
    void stop();

    pid_t pid_ = -1;
    std::string display_;
};
