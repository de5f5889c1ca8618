#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace LocalCloud {

// How much of a request head the service reads before it refuses it.
struct HeadLimits
{
    // The request line; a longer one is refused with 414.
    std::size_t maxRequestLine = 8 * 1024;
    // The header lines together, and their number; more is refused with 431.
    std::size_t maxHeaderBytes = 64 * 1024;
    std::size_t maxHeaderLines = 100;
};

// Why a request is refused before its body: the HTTP status and a short text.
struct HttpRefusal
{
    int status = 400;
    std::string text;
};

// Finds the end of a request head (the empty line) in bytes arriving piece by
// piece, looking at each byte once. Lines end in LF, optionally after CR.
class HeadScanner
{
public:
    explicit HeadScanner(const HeadLimits& limits) : limits_(limits) {}

    enum class State { NeedMore, Complete, Refused };
    // Scans what arrived since the last call; `received` starts with the head.
    State Scan(std::string_view received);
    // With Complete: the bytes of the head, its empty line included.
    std::size_t HeadLength() const { return headLength_; }
    // With Refused: why.
    const HttpRefusal& Refusal() const { return refusal_; }
    // Forgets the head, for the next request of the connection.
    void Reset();

private:
    State refuse(int status, const char* text);

    HeadLimits limits_;
    std::size_t scanned_ = 0;
    std::size_t lineStart_ = 0;
    std::size_t lines_ = 0;
    // Leading empty lines before a request line are skipped (RFC 9112 2.2).
    std::size_t headStart_ = 0;
    std::size_t requestLineEnd_ = 0;
    std::size_t headLength_ = 0;
    HttpRefusal refusal_;
};

// A request head taken apart. Header names are lower-case; a header sent more
// than once has its values joined with ", ".
struct HttpHead
{
    std::string method;
    std::string target;
    // 0 for HTTP/1.0, 1 for HTTP/1.1.
    int minorVersion = 1;
    std::map<std::string, std::string> headers;
    std::optional<std::uint64_t> contentLength;
    bool chunked = false;
    // "Expect: 100-continue".
    bool expectContinue = false;
    // The client keeps the connection open after the reply.
    bool keepAlive = true;

    bool HasBody() const { return chunked || contentLength.value_or(0) > 0; }
};

// Parses a complete head (as HeadScanner delimits it). None, with the
// refusal, for a malformed line, a control character in the request line,
// an unknown version, a bad or conflicting Content-Length, a transfer coding
// other than chunked or an unknown expectation.
std::optional<HttpHead> ParseHttpHead(std::string_view head, HttpRefusal& refusal);

} // namespace LocalCloud
