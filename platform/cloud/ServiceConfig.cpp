/*
 * Keeps the run-time settings behind a mutex and changes them by name from JSON. Apply looks each
 * member up in a table of setters, which check the value and write it to a copy; the copy replaces
 * the settings only after all members passed. Get returns a copy, so a caller keeps one consistent
 * set while others change it.
 */
#include "platform/cloud/ServiceConfig.h"

#include <functional>
#include <map>

namespace LocalCloud {

namespace {

using Setter = std::function<bool(ServiceSettings&, const web::json::value&)>;

// Makes a setter for one integer member. Zero is accepted; -1, 1.5 and "5" are refused and leave
// the member as it was.
Setter integer(std::int64_t ServiceSettings::*member)
{
    return [member](ServiceSettings& settings, const web::json::value& value) {
        if (!value.is_integer() || value.as_number().to_int64() < 0)
            return false;
        settings.*member = value.as_number().to_int64();
        return true;
    };
}

const std::map<std::string, Setter>& setters()
{
    // Built once, on first use, and only read afterwards. A new setting needs an entry here, or
    // Apply rejects its name as unknown.
    static const std::map<std::string, Setter> table = {
        {"extractPolls", integer(&ServiceSettings::extractPolls)},
        {"extractDelayMs", integer(&ServiceSettings::extractDelayMs)},
        {"extractLimitBytes", integer(&ServiceSettings::extractLimitBytes)},
        {"staleUploadSeconds", integer(&ServiceSettings::staleUploadSeconds)},
        {"vxmSeconds", integer(&ServiceSettings::vxmSeconds)},
        {"vxmTimeoutSeconds", integer(&ServiceSettings::vxmTimeoutSeconds)},
        {"tokenTtlSeconds", integer(&ServiceSettings::tokenTtlSeconds)},
        {"sessionIdleSeconds", integer(&ServiceSettings::sessionIdleSeconds)},
        {"urlTtlSeconds", integer(&ServiceSettings::urlTtlSeconds)},
        {"hubPingMs", integer(&ServiceSettings::hubPingMs)},
        {"hubQueueBytes", integer(&ServiceSettings::hubQueueBytes)},
        {"hubSocketsPerPrincipal", integer(&ServiceSettings::hubSocketsPerPrincipal)},
        {"hubSockets", integer(&ServiceSettings::hubSockets)},
        {"hubChannelsPerEnterprise", integer(&ServiceSettings::hubChannelsPerEnterprise)},
        {"extractFail",
         [](ServiceSettings& settings, const web::json::value& value) {
             if (!value.is_boolean())
                 return false;
             settings.extractFail = value.as_bool();
             return true;
         }},
        {"vxmMode",
         [](ServiceSettings& settings, const web::json::value& value) {
             if (!value.is_string())
                 return false;
             const auto mode = value.as_string();
             // Unknown modes are refused here, so code reading vxmMode meets only these three
             // words.
             if (mode != "timed" && mode != "manual" && mode != "console")
                 return false;
             settings.vxmMode = mode;
             return true;
         }},
    };
    return table;
}

} // namespace

ServiceSettings ServiceConfig::Get() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return settings_;
}

bool ServiceConfig::Apply(const web::json::value& changes, std::string& error)
{
    if (!changes.is_object()) {
        error = "config is not an object";
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Work goes on in a copy so that a late error undoes the earlier members: {"vxmSeconds": 10,
    // "vxmMode": "fast"} fails and leaves vxmSeconds as it was, whichever member comes first.
    ServiceSettings updated = settings_;
    for (const auto& [name, value] : changes.as_object()) {
        const auto setter = setters().find(name);
        if (setter == setters().end()) {
            error = "unknown setting " + name;
            return false;
        }
        if (!setter->second(updated, value)) {
            error = "bad value of " + name;
            return false;
        }
    }
    settings_ = updated;
    return true;
}

} // namespace LocalCloud
