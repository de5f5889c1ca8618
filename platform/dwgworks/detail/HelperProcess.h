#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/ChildProcess.h"

namespace DwgWorks::detail {

struct HelperRun
{
    bool timedOut = false;
    bool stopped = false;  // the line handler asked to stop
    bool replied = false;  // the reply's end line came
    bool silent = true;    // no record line came
    int exitCode = -1;     // the reply's code, or the helper's exit code; -1 when ended by a signal
    int signal = 0;
    std::string errorTail;  // the last 4 KB of standard error (zkos::ChildProcess::ErrorTailBytes) of a failed read
};

// The end line of a reply, {"rec":"done","code":N}: true, with N.
bool replyEnd(std::string_view line, int& code);

// A helper program serving drawings one after another: a request line
// {"drawing": PATH} on its standard input, the drawing's record lines on its
// standard output, then the reply's end line. It ends with its input, so with
// its owner.
class HelperProcess
{
public:
    // Starts the program (argument vector, no shell; looked up on PATH without
    // a "/"). False, with the reason, when it cannot start.
    bool Start(const std::vector<std::string>& arguments, std::string& reason);
    // Asks for the drawing and hands each record line to `onLine` as it comes,
    // up to the reply's end. Unless the reply came with code 0 the helper is
    // ended and reaped: killed when the time runs out or `onLine` returns
    // false. True when it can serve the next drawing.
    bool Read(const std::string& drawing, std::chrono::steady_clock::time_point deadline,
              const std::function<bool(std::string_view line)>& onLine, HelperRun& run);
    const std::vector<std::string>& Arguments() const { return arguments_; }
    pid_t Pid() const { return child_.Pid(); }

private:
    std::vector<std::string> arguments_;
    zkos::ChildProcess child_;
};

}  // namespace DwgWorks::detail
