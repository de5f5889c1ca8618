#pragma once

#include <cpprest/json.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "platform/cloud/http/CloudRequest.h"
#include "platform/cloud/http/RequestTarget.h"

namespace LocalCloud {

// The requests tests read back through the admin journal route. Entries hold
// only redacted material: the query and the JSON body with secrets replaced,
// header names (values only of Range, Content-Type and Content-Encoding).
// Entries are kept as compact text, the oldest dropped beyond maxEntries or
// beyond maxBytes of text.
class Journal
{
public:
    static constexpr std::size_t maxEntries = 100000;
    static constexpr std::size_t defaultMaxBytes = 64 * 1024 * 1024;

    explicit Journal(std::size_t maxBytes = defaultMaxBytes) : maxBytes_(maxBytes) {}

    void Record(const CloudRequest& request, const RequestTarget& target, const std::string& route, int status,
                int envelopeCode);
    // Entries with a sequence number above since, oldest first.
    web::json::value Since(std::int64_t since) const;
    // The text the kept entries take.
    std::size_t Bytes() const;

private:
    struct Entry
    {
        std::int64_t seq;
        std::string text;
    };

    const std::size_t maxBytes_;
    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
    std::size_t bytes_ = 0;
    std::int64_t lastSeq_ = 0;
};

} // namespace LocalCloud
