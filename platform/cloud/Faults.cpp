#include "platform/cloud/Faults.h"

namespace LocalCloud {

namespace {

bool optionalText(const web::json::value& fault, const char* name, std::string& out)
{
    if (!fault.has_field(name))
        return true;
    if (!fault.at(name).is_string())
        return false;
    out = fault.at(name).as_string();
    return true;
}

} // namespace

bool Faults::Arm(const web::json::value& fault, std::string& error)
{
    error = "fault needs \"pathPrefix\" (text) and \"count\" (integer > 0)";
    if (!fault.is_object())
        return false;
    Armed armed;
    if (!optionalText(fault, "method", armed.method) || !fault.has_field("pathPrefix") ||
        !optionalText(fault, "pathPrefix", armed.pathPrefix) || !fault.has_field("count") ||
        !fault.at("count").is_integer() || fault.at("count").as_number().to_int64() <= 0)
        return false;
    armed.count = fault.at("count").as_number().to_int64();
    if (fault.has_field("status")) {
        if (!fault.at("status").is_integer()) {
            error = "\"status\" must be an integer";
            return false;
        }
        armed.action.status = fault.at("status").as_integer();
    }
    if (fault.has_field("envelope"))
        armed.action.envelope = fault.at("envelope");
    if (fault.has_field("delayMs")) {
        if (!fault.at("delayMs").is_integer()) {
            error = "\"delayMs\" must be an integer";
            return false;
        }
        armed.action.delayMs = fault.at("delayMs").as_number().to_int64();
    }
    if (fault.has_field("dropConnection")) {
        error = "\"dropConnection\" is not supported by this server";
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (armed_.size() >= maxArmed) {
        error = "more than " + std::to_string(maxArmed) + " faults armed";
        return false;
    }
    armed_.push_back(std::move(armed));
    return true;
}

void Faults::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    armed_.clear();
}

std::optional<FaultAction> Faults::Take(const std::string& method, const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = armed_.begin(); it != armed_.end(); ++it) {
        if ((!it->method.empty() && it->method != method) || path.compare(0, it->pathPrefix.size(), it->pathPrefix) != 0)
            continue;
        FaultAction action = it->action;
        if (--it->count == 0)
            armed_.erase(it);
        return action;
    }
    return std::nullopt;
}

} // namespace LocalCloud
