/*
 * Finds the handler for a request by trying the registered routes in order and matching each one's
 * pre-split pattern against the target's segments, with backtracking. Add splits a pattern once;
 * Match compares the method first and then lets the recursive matcher fill the captures. The first
 * hit wins, so a narrow pattern has to be registered before a wider one that also covers it.
 */
#include "platform/cloud/http/Router.h"

namespace LocalCloud {

namespace {

bool isCapture(const std::string& part)
{
    return part.size() > 2 && part.front() == '{' && part.back() == '}';
}

bool isMultiCapture(const std::string& part)
{
    return isCapture(part) && part[part.size() - 2] == '+';
}

// Each captured value is pushed before the recursion and popped when that fails, so captures is
// unchanged whenever this returns false.
bool matchFrom(const std::vector<std::string>& parts, std::size_t p, const std::vector<std::string>& segments,
               std::size_t s, std::vector<std::string>& captures)
{
    if (p == parts.size())
        return s == segments.size();
    if (s == segments.size())
        return false;
    const std::string& part = parts[p];
    if (isMultiCapture(part)) {
        std::string joined;
        // The shortest run is tried first: "/a/{x+}/end" on "/a/b/end/end" captures "b", fails on
        // the leftover "end", then captures "b/end" and matches.
        for (std::size_t end = s; end < segments.size(); ++end) {
            joined += (end == s ? "" : "/") + segments[end];
            captures.push_back(joined);
            if (matchFrom(parts, p + 1, segments, end + 1, captures))
                return true;
            captures.pop_back();
        }
        return false;
    }
    if (isCapture(part)) {
        captures.push_back(segments[s]);
        if (matchFrom(parts, p + 1, segments, s + 1, captures))
            return true;
        captures.pop_back();
        return false;
    }
    return part == segments[s] && matchFrom(parts, p + 1, segments, s + 1, captures);
}

} // namespace

bool Call::JsonBody(web::json::value& body) const
{
    if (request.body.empty()) {
        body = web::json::value::null();
        return true;
    }
    std::error_code error;
    body = web::json::value::parse(request.body, error);
    return !error;
}

void Router::Add(const std::string& method, const std::string& pattern, Access access, Handler handler,
                 BeforeLock beforeLock)
{
    routes_.push_back({{method, pattern, access, std::move(handler), std::move(beforeLock)}, SplitPath(pattern)});
}

void Router::AddReader(const std::string& method, const std::string& pattern, Handler handler)
{
    Add(method, pattern, Access::Open, std::move(handler));
    // Add has just appended the route, so back() is that one.
    routes_.back().route.readsOnly = true;
}

const Router::Route* Router::Match(const std::string& method, const std::vector<std::string>& segments,
                                   std::vector<std::string>& captures) const
{
    for (const auto& compiled : routes_) {
        if (compiled.route.method != method)
            continue;
        captures.clear();
        if (matchFrom(compiled.parts, 0, segments, 0, captures))
            return &compiled.route;
    }
    captures.clear();
    return nullptr;
}

} // namespace LocalCloud
