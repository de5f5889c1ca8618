/*
 * Keeps a bounded history of requests as serialized JSON. Record builds a redacted entry, numbers
 * it, appends it and drops the oldest ones over the limits; Since parses the kept texts back for a
 * reader. Both share the entries and the byte total under one mutex.
 */
#include "platform/cloud/Journal.h"

#include "platform/cloud/http/Redaction.h"

namespace LocalCloud {

namespace {

// Larger bodies are journaled as null.
constexpr std::size_t maxBodyBytes = 64 * 1024;

// Lists every header's name but copies only three values. The comparison is exact, so names have
// to be in lower case for their values to be kept.
web::json::value headerSummary(const CloudRequest& request)
{
    auto names = web::json::value::array();
    auto values = web::json::value::object();
    std::size_t i = 0;
    for (const auto& [name, value] : request.headers) {
        names[i++] = web::json::value::string(name);
        if (name == "range" || name == "content-type" || name == "content-encoding")
            values[name] = web::json::value::string(value);
    }
    auto summary = web::json::value::object();
    summary["names"] = names;
    summary["values"] = values;
    return summary;
}

// The redacted JSON body, null for a body that is empty, not JSON or too large.
web::json::value redactedBody(const std::string& body, int& itemCount)
{
    itemCount = 0;
    if (body.empty() || body.size() > maxBodyBytes)
        return web::json::value::null();
    std::error_code error;
    const auto parsed = web::json::value::parse(body, error);
    if (error)
        return web::json::value::null();
    // The count is the length of an array and 1 for any other value except null: [4,5,6] gives 3,
    // {"a":1} gives 1.
    if (parsed.is_array())
        itemCount = static_cast<int>(parsed.size());
    else if (!parsed.is_null())
        itemCount = 1;
    return RedactJson(parsed);
}

} // namespace

void Journal::Record(const CloudRequest& request, const RequestTarget& target, const std::string& route, int status,
                     int envelopeCode)
{
    int itemCount = 0;
    auto entry = web::json::value::object();
    entry["method"] = web::json::value::string(request.method);
    entry["route"] = web::json::value::string(route);
    entry["query"] = web::json::value::string(RedactQuery(target.query));
    entry["headers"] = headerSummary(request);
    entry["status"] = web::json::value::number(status);
    entry["code"] = web::json::value::number(envelopeCode);
    // Must run before "count" is written, because it sets itemCount.
    entry["body"] = redactedBody(request.body, itemCount);
    entry["count"] = web::json::value::number(itemCount);
    std::lock_guard<std::mutex> lock(mutex_);
    // Numbered under the same lock as the append, so the deque stays in ascending order. Numbers
    // start at 1, so Since(0) returns everything kept.
    const std::int64_t seq = ++lastSeq_;
    entry["seq"] = web::json::value::number(seq);
    entries_.push_back({seq, entry.serialize()});
    bytes_ += entries_.back().text.size();
    // With a limit of 100 bytes, adding 50 to a kept 60 makes 110, so the 60 is dropped. An entry
    // larger than the limit by itself is dropped too, leaving the journal empty.
    while (entries_.size() > maxEntries || bytes_ > maxBytes_) {
        bytes_ -= entries_.front().text.size();
        entries_.pop_front();
    }
}

web::json::value Journal::Since(std::int64_t since) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto list = web::json::value::array();
    std::size_t i = 0;
    for (const auto& entry : entries_)
        if (entry.seq > since)
            list[i++] = web::json::value::parse(entry.text);
    return list;
}

std::size_t Journal::Bytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

} // namespace LocalCloud
