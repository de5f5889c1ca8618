#include "platform/cloud/RequestLog.h"

#include "platform/cloud/Clock.h"

namespace LocalCloud {

void RequestLog::Write(const RequestLogLine& line)
{
    if (!stream_)
        return;
    const std::string text = FormatDate(line.time) + " " + line.method + " " + line.route + " " +
                             std::to_string(line.status) + " " + std::to_string(line.envelopeCode) + " " +
                             std::to_string(line.milliseconds) + "ms " + (line.principal.empty() ? "-" : line.principal);
    std::lock_guard<std::mutex> lock(mutex_);
    std::fprintf(stream_, "%s\n", text.c_str());
    std::fflush(stream_);
}

void RequestLog::Note(const std::string& message)
{
    if (!stream_)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    std::fprintf(stream_, "%s\n", message.c_str());
    std::fflush(stream_);
}

} // namespace LocalCloud
