#pragma once

#include <cstdint>
#include <string>

#include "platform/cloud/http/CloudReply.h"

namespace LocalCloud {

// The reason phrase of an HTTP status ("Status" for one without a phrase here).
const char* ReasonPhrase(int status);

// The status line and header lines of the reply, ending in the empty line:
// Content-Type, Content-Length, the reply's own headers and, when the
// connection ends after the reply, "Connection: close". Line breaks inside a
// header become spaces.
std::string ReplyHead(const CloudReply& reply, std::uint64_t bodyLength, bool closing);

// The interim reply that lets a client waiting on "Expect: 100-continue" send its body.
constexpr const char* continueReply = "HTTP/1.1 100 Continue\r\n\r\n";

} // namespace LocalCloud
