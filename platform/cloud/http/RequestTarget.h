#pragma once

#include <string>
#include <vector>

#include "platform/cloud/http/QueryParams.h"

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

// Bounds of what one request may ask the routes and the credential checks to look at.
constexpr std::size_t maxPathSegments = 256;
constexpr std::size_t maxValuesPerQueryKey = 16;

// Why the target is beyond those bounds, empty when it is not.
std::string TargetProblem(const RequestTarget& target);

// The non-empty parts of a "/"-separated text.
std::vector<std::string> SplitPath(const std::string& path);

} // namespace LocalCloud
