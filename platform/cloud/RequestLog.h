#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace LocalCloud {

// One line per request: time, method, route template, HTTP status, envelope
// code, milliseconds, principal. It is given only these fields, never the
// target, headers or body, so no credential can reach it.
struct RequestLogLine
{
    std::int64_t time = 0;
    std::string method;
    std::string route;
    int status = 0;
    int envelopeCode = 0;
    std::int64_t milliseconds = 0;
    std::string principal;
};

class RequestLog
{
public:
    // Writes to the stream the program hands over (a file or stderr); none: silent.
    explicit RequestLog(std::FILE* stream = nullptr) : stream_(stream) {}

    void Write(const RequestLogLine& line);
    // A free-form service message (start, failures); never given request data.
    void Note(const std::string& message);

private:
    // Writes the finished line (with its newline) in one piece.
    void writeLine(const std::string& text);

    std::FILE* stream_;
    std::mutex mutex_;
};

} // namespace LocalCloud
