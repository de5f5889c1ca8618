#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace DwgWorks::detail {

struct HelperRun
{
    bool started = false;
    bool timedOut = false;
    bool stopped = false;  // the line handler asked to stop
    int exitCode = -1;  // -1 when ended by a signal
    int signal = 0;
    std::string errorTail;  // the last 4 KB of standard error (zkos::ChildProcess::ErrorTailBytes)
};

// Starts the program (argument vector, no shell; looked up on PATH without a
// "/"), hands each line of its standard output to `onLine` as it comes, and
// waits for it; kills it when the time runs out or `onLine` returns false.
// The child is always reaped. False, with the reason, when it cannot start.
bool runHelper(const std::vector<std::string>& arguments, int timeoutSeconds,
               const std::function<bool(std::string_view line)>& onLine, HelperRun& run, std::string& reason);

}  // namespace DwgWorks::detail
