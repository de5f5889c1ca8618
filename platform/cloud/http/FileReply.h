#pragma once

#include <cstdint>
#include <string>

#include "platform/cloud/http/CloudReply.h"
#include "platform/cloud/http/CloudRequest.h"

namespace LocalCloud {

// A file on disk as the reply: 200 whole, 206 with Content-Range for a Range
// inside it, 416 with an empty body for one that starts past its end. gzip
// adds "Content-Encoding: gzip" (ranges count stored bytes).
CloudReply FileReply(const CloudRequest& request, const std::string& path, std::uint64_t size,
                     const std::string& contentType, bool gzip);

// The content type a file name suggests ("a.png" -> "image/png", else octet-stream).
std::string ContentTypeOf(const std::string& name);

} // namespace LocalCloud
