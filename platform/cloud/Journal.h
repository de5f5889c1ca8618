#pragma once

#include <cpprest/json.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "platform/cloud/CloudRequest.h"
#include "platform/cloud/RequestTarget.h"

namespace LocalCloud {

// The requests tests read back through the admin journal route. Entries hold
// only redacted material: the query and the JSON body with secrets replaced,
// header names (values only of Range, Content-Type and Content-Encoding).
class Journal
{
public:
    void Record(const CloudRequest& request, const RequestTarget& target, const std::string& route, int status,
                int envelopeCode);
    // Entries with a sequence number above since, oldest first.
    web::json::value Since(std::int64_t since) const;

private:
    mutable std::mutex mutex_;
    std::deque<web::json::value> entries_;
    std::int64_t lastSeq_ = 0;
};

} // namespace LocalCloud
