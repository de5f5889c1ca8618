#pragma once

#include <string>

#include <sys/types.h>

// A virtual X server of its own for a test: Xvfb on the first free display
// number, stopped when this goes.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False, with the reason, when Xvfb is missing or does not start in time.
    bool start(std::string& reason, const std::string& screen = "320x240x24");
    // ":N" once started.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};
