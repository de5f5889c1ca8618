#include "platform/dwgworks/detail/HelperProcess.h"

#include <chrono>

#include "platform/os/ChildProcess.h"

namespace DwgWorks::detail {

bool runHelper(const std::vector<std::string>& arguments, int timeoutSeconds,
               const std::function<bool(std::string_view line)>& onLine, HelperRun& run, std::string& reason)
{
    using zkos::ChildProcess;
    run = {};
    ChildProcess::Options options;
    options.argv = arguments;
    options.searchPath = true;
    options.output = ChildProcess::Stream::Pipe;
    options.errors = ChildProcess::Stream::Capture;
    ChildProcess child;
    if (!child.Start(options, reason))
        return false;
    run.started = true;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    std::string line;
    for (;;) {
        const auto read = child.ReadLine(line, deadline);
        if (read == ChildProcess::Read::End)
            break;
        if (read != ChildProcess::Read::Line) {
            run.timedOut = true;
            break;
        }
        if (!onLine(line)) {
            run.stopped = true;
            break;
        }
    }
    // A child that closed its output may still run: it gets until the deadline.
    if (run.timedOut || run.stopped || !child.Wait(deadline)) {
        run.timedOut = run.timedOut || (!run.stopped && std::chrono::steady_clock::now() >= deadline);
        child.Kill();
    }
    run.errorTail = child.ErrorText();
    const auto& exit = child.ExitStatus();
    if (exit.signalled)
        run.signal = exit.code;
    else
        run.exitCode = exit.code;
    return true;
}

}  // namespace DwgWorks::detail
