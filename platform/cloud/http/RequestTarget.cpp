/*
 * Takes a request target apart into an optional session key, decoded path segments and query
 * parameters. ParseRequestTarget strips the key and a configured suffix from the front of the
 * path, and TargetProblem checks the result against the limits on segments and repeated keys.
 */
#include "platform/cloud/http/RequestTarget.h"

#include <algorithm>
#include <map>

namespace LocalCloud {

namespace {

bool startsWith(const std::vector<std::string>& segments, const std::vector<std::string>& prefix, std::size_t at)
{
    // Keeps the iterator range below inside segments; a path too short for the prefix simply does
    // not match.
    if (segments.size() < at + prefix.size())
        return false;
    return std::equal(prefix.begin(), prefix.end(), segments.begin() + static_cast<std::ptrdiff_t>(at));
}

const std::vector<std::string> serviceRoot = {"v1.0", "service"};

} // namespace

std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The segments are already decoded, so a "%2F" from the request shows up here as a plain slash.
std::string RequestTarget::Path() const
{
    std::string path;
    for (const auto& segment : segments)
        path += "/" + segment;
    return path.empty() ? "/" : path;
}

RequestTarget ParseRequestTarget(const std::string& target, const std::vector<std::string>& suffixes)
{
    RequestTarget parsed;
    std::string path = target.substr(0, target.find('#'));
    const std::size_t question = path.find('?');
    if (question != std::string::npos) {
        parsed.query = QueryParams(path.substr(question + 1));
        path.resize(question);
    }
    // Split before decoding, so an encoded slash stays within its segment.
    auto raw = SplitPath(path);
    std::size_t at = 0;
    if (raw.size() >= 2 && raw[0] == "s") {
        parsed.sessionKey = PercentDecode(raw[1]);
        at = 2;
    }
    for (const auto& suffix : suffixes) {
        const auto suffixParts = SplitPath(suffix);
        // A suffix is dropped only when the service root follows it. With the suffix "/api",
        // "/s/k/api/v1.0/service/x" moves at from 2 to 3 and leaves v1.0, service and x; "/api/x"
        // keeps all its segments.
        if (!suffixParts.empty() && startsWith(raw, suffixParts, at) &&
            startsWith(raw, serviceRoot, at + suffixParts.size())) {
            at += suffixParts.size();
            break;
        }
    }
    for (; at < raw.size(); ++at)
        parsed.segments.push_back(PercentDecode(raw[at]));
    return parsed;
}

// An empty result means the target is within both limits.
std::string TargetProblem(const RequestTarget& target)
{
    if (target.segments.size() > maxPathSegments)
        return "more than " + std::to_string(maxPathSegments) + " path segments";
    std::map<std::string, std::size_t> counts;
    for (const auto& item : target.query.Items())
        if (++counts[item.first] > maxValuesPerQueryKey)
            return "a query key repeated more than " + std::to_string(maxValuesPerQueryKey) + " times";
    return {};
}

} // namespace LocalCloud
