#pragma once

#include <cpprest/json.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace LocalCloud {

// What an injected fault does to one request: wait, then (when status or
// envelope is set) answer instead of the service.
struct FaultAction
{
    std::int64_t delayMs = 0;
    std::optional<int> status;
    std::optional<web::json::value> envelope;
};

// Faults the admin route arms: the next `count` requests whose method and
// route path match fail as described. Admin routes are never failed.
class Faults
{
public:
    // Faults armed at once; more are refused.
    static constexpr std::size_t maxArmed = 100;

    // {"method","pathPrefix","count","status"?,"envelope"?,"delayMs"?}
    bool Arm(const web::json::value& fault, std::string& error);
    void Clear();
    // Takes one use of the first armed fault matching the request.
    std::optional<FaultAction> Take(const std::string& method, const std::string& path);

private:
    struct Armed
    {
        std::string method;
        std::string pathPrefix;
        std::int64_t count = 0;
        FaultAction action;
    };
    std::mutex mutex_;
    std::vector<Armed> armed_;
};

} // namespace LocalCloud
