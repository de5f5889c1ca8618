/*
 * Reads the system clock as Unix seconds or milliseconds, shifted by the shared atomic offset, and
 * formats Unix seconds as UTC text.
 */
#include "platform/cloud/Clock.h"

#include <chrono>
#include <ctime>

namespace LocalCloud {

std::int64_t Clock::Now() const
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count() + offset_.load();
}

std::int64_t Clock::NowMs() const
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The offset is kept in seconds, so it is scaled here: an offset of 60 adds 60000.
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + offset_.load() * 1000;
}

std::string FormatDate(std::int64_t unixSeconds)
{
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

} // namespace LocalCloud
