#pragma once

#include <cpprest/json.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/http/CloudReply.h"

namespace LocalCloud {

// What an injected fault does to one request: wait (holdMs: until the faults
// are cleared, at most so long), then (when status,
// envelope or body is set) answer instead of the service, or cut the
// service's own answer to bodyBytes.
struct FaultAction
{
    std::int64_t delayMs = 0;
    std::int64_t holdMs = 0;
    std::optional<int> status;
    std::optional<web::json::value> envelope;
    // Sent as it is, with contentType ("text/html" unless given).
    std::optional<std::string> body;
    std::string contentType = "text/html";
    std::optional<std::int64_t> bodyBytes;
};

// Faults the admin route arms: the next `count` requests whose method and
// route path match fail as described. Admin routes are never failed.
class Faults
{
public:
    // Faults armed at once; more are refused.
    static constexpr std::size_t maxArmed = 100;

    // {"method","pathPrefix","count","status"?,"envelope"?,"body"?,"contentType"?,"bodyBytes"?,"delayMs"?,"holdMs"?}
    bool Arm(const web::json::value& fault, std::string& error);
    // Also ends the holds.
    void Clear();
    // Waits until Clear or until the time is over.
    void Hold(std::chrono::milliseconds longest);
    // Takes one use of the first armed fault matching the request.
    std::optional<FaultAction> Take(const std::string& method, const std::string& path);
    // Faults with uses left: a test sees that a request has taken its fault.
    std::size_t ArmedCount();

private:
    struct Armed
    {
        std::string method;
        std::string pathPrefix;
        std::int64_t count = 0;
        FaultAction action;
    };
    std::mutex mutex_;
    std::condition_variable cleared_;
    std::uint64_t clears_ = 0;
    std::vector<Armed> armed_;
};

// Cuts the reply's body (or its file part) to at most bytes; the length sent
// is that of the cut body, so the reply stays well-formed.
void CutBody(CloudReply& reply, std::uint64_t bytes);

} // namespace LocalCloud
