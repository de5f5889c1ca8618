/*
 * Formats one text line per request or note and appends it to the stream under a mutex, so lines
 * from several threads do not mix.
 */
#include "platform/cloud/RequestLog.h"

#include "platform/cloud/Clock.h"

namespace LocalCloud {

void RequestLog::Write(const RequestLogLine& line)
{
    if (!stream_)
        return;
    // An empty principal is written as "-" to keep the number of columns constant.
    writeLine(FormatDate(line.time) + " " + line.method + " " + line.route + " " + std::to_string(line.status) + " " +
              std::to_string(line.envelopeCode) + " " + std::to_string(line.milliseconds) + "ms " +
              (line.principal.empty() ? "-" : line.principal) + "\n");
}

void RequestLog::Note(const std::string& message)
{
    if (!stream_)
        return;
    writeLine(message + "\n");
}

void RequestLog::writeLine(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::fwrite(text.data(), 1, text.size(), stream_);
    // Flushed per line, so that lines already written survive a crash of the program.
    std::fflush(stream_);
}

} // namespace LocalCloud
