#pragma once

#include <string>
#include <vector>

#include "platform/cloud/QueryParams.h"

namespace LocalCloud {

// A request target taken apart: runs of "/" collapsed, a leading "/s/{key}"
// (editor session) and a mount suffix in front of "/v1.0/service" removed,
// each path segment percent-decoded.
struct RequestTarget
{
    std::vector<std::string> segments;
    std::string sessionKey;
    QueryParams query;

    // The segments joined with "/", beginning with "/".
    std::string Path() const;
};

// suffixes: mount prefixes such as "/halvo" or "/api/halvo".
RequestTarget ParseRequestTarget(const std::string& target, const std::vector<std::string>& suffixes);

// The non-empty parts of a "/"-separated text.
std::vector<std::string> SplitPath(const std::string& path);

} // namespace LocalCloud
