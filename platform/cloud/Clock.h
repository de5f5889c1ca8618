#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace LocalCloud {

// Service time: the system clock plus an offset that tests move forward, so
// expiry and staleness need no waiting.
class Clock
{
public:
    // Unix seconds.
    std::int64_t Now() const;
    // Unix milliseconds.
    std::int64_t NowMs() const;
    void Advance(std::int64_t seconds) { offset_ += seconds; }

private:
    std::atomic<std::int64_t> offset_{0};
};

// "yyyy-MM-dd HH:mm:ss" in UTC.
std::string FormatDate(std::int64_t unixSeconds);

} // namespace LocalCloud
