/*
 * Keeps a bounded list of armed faults and hands them out to matching requests. Arm checks a JSON
 * description and appends it, Take spends one use of the first match, and Clear empties the list
 * and wakes the callers waiting in Hold. One mutex guards the list and the clear counter. CutBody
 * stands apart and works on a reply alone.
 */
#include "platform/cloud/Faults.h"

#include <algorithm>

namespace LocalCloud {

namespace {

bool optionalText(const web::json::value& fault, const char* name, std::string& out)
{
    // An absent field leaves out at its default; a field of another JSON type, null included, is
    // refused.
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
    // Set in advance for the checks of the required fields and replaced by later ones. It stays
    // filled on success, so callers must go by the return value.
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
    if (!optionalText(fault, "contentType", armed.action.contentType)) {
        error = "\"contentType\" must be a text";
        return false;
    }
    if (fault.has_field("body")) {
        if (!fault.at("body").is_string()) {
            error = "\"body\" must be a text";
            return false;
        }
        armed.action.body = fault.at("body").as_string();
    }
    if (fault.has_field("bodyBytes")) {
        if (!fault.at("bodyBytes").is_integer() || fault.at("bodyBytes").as_number().to_int64() < 0) {
            error = "\"bodyBytes\" must be an integer >= 0";
            return false;
        }
        armed.action.bodyBytes = fault.at("bodyBytes").as_number().to_int64();
    }
    for (const auto& [name, value] : {std::pair{"delayMs", &armed.action.delayMs}, std::pair{"holdMs", &armed.action.holdMs}}) {
        if (!fault.has_field(name))
            continue;
        if (!fault.at(name).is_integer()) {
            error = std::string("\"") + name + "\" must be an integer";
            return false;
        }
        *value = fault.at(name).as_number().to_int64();
    }
    // The field's mere presence is refused, whatever its value.
    if (fault.has_field("dropConnection")) {
        error = "\"dropConnection\" is not supported by this server";
        return false;
    }
    // The checks above touch only local data. The limit test and the append share one lock, so two
    // callers cannot both take the last place.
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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_.clear();
        // A counter needs no reset: each Hold compares it with the value it saw on entry.
        ++clears_;
    }
    cleared_.notify_all();
}

void Faults::Hold(std::chrono::milliseconds longest)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t clears = clears_;
    // The mutex is released while waiting, so the other methods go on. The predicate keeps a
    // spurious wakeup from ending the hold, and a Clear made before the call does not count.
    cleared_.wait_for(lock, longest, [this, clears] { return clears_ != clears; });
}

std::optional<FaultAction> Faults::Take(const std::string& method, const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = armed_.begin(); it != armed_.end(); ++it) {
        // An empty method matches any method. The path test is a plain text prefix: "/a" also
        // matches "/ab", and an empty prefix matches every path.
        if ((!it->method.empty() && it->method != method) || path.compare(0, it->pathPrefix.size(), it->pathPrefix) != 0)
            continue;
        // Copied first, because erase destroys the entry. With a count of 2, the second match
        // removes it, so counts in the list stay above zero.
        FaultAction action = it->action;
        if (--it->count == 0)
            armed_.erase(it);
        return action;
    }
    return std::nullopt;
}

std::size_t Faults::ArmedCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return armed_.size();
}

void CutBody(CloudReply& reply, std::uint64_t bytes)
{
    // Only ever shortens: a limit of 10 leaves a 4-byte body alone. For a file part just the
    // length sent changes, not the file.
    if (reply.file)
        reply.file->length = std::min(reply.file->length, bytes);
    else if (reply.body.size() > bytes)
        reply.body.resize(bytes);
}

} // namespace LocalCloud
