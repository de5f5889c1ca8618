/*
 * Runs a child program and talks to it in lines: a JSON request goes in, record lines come back
 * until an end line closes the reply. Start must succeed before Read, which may then be repeated
 * as long as it returns true. After a false Read the child is gone, and HelperRun tells how the
 * run ended.
 */
#include "platform/dwgworks/detail/HelperProcess.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include <nlohmann/json.hpp>

namespace DwgWorks::detail {
namespace {

// Compared byte for byte, so an end line with spaces or another key order counts as a record line.
constexpr std::string_view kReplyEndPrefix = "{\"rec\":\"done\",\"code\":";

// Writes all of the text; false when the reader is gone. SIGPIPE is held back
// in this thread meanwhile, and the one the write raised taken away.
bool writeAll(int fd, std::string_view text)
{
    sigset_t pipeSignal, previous, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    // A SIGPIPE that was already pending belongs to someone else and must not be taken away below.
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    bool written = true;
    while (written && !text.empty()) {
        // A pipe may take just part of the text; the rest is tried again, as is a write
        // interrupted by a signal.
        const ssize_t count = ::write(fd, text.data(), text.size());
        if (count > 0)
            text.remove_prefix(static_cast<std::size_t>(count));
        else
            written = count < 0 && errno == EINTR;
    }
    if (!written && errno == EPIPE && !wasPending) {
        // A zero timeout takes the signal if it is there and does not wait for one. This must come
        // before the old mask returns, or the signal would be delivered.
        const timespec none{};
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

}  // namespace

bool replyEnd(std::string_view line, int& code)
{
    // The 2 stands for at least one digit and the closing brace.
    if (line.size() < kReplyEndPrefix.size() + 2 || line.substr(0, kReplyEndPrefix.size()) != kReplyEndPrefix ||
        line.back() != '}')
        return false;
    const char* first = line.data() + kReplyEndPrefix.size();
    const char* last = line.data() + line.size() - 1;
    int value = 0;
    const auto parsed = std::from_chars(first, last, value);
    // The number must fill the space up to the brace: 12 passes, 12x does not. `code` is left
    // unchanged on false.
    if (parsed.ec != std::errc() || parsed.ptr != last) return false;
    code = value;
    return true;
}

bool HelperProcess::Start(const std::vector<std::string>& arguments, std::string& reason)
{
    using zkos::ChildProcess;
    // Kept for takeHelper, which compares them to find a matching idle helper.
    arguments_ = arguments;
    ChildProcess::Options options;
    options.argv = arguments;
    options.searchPath = true;
    options.input = ChildProcess::Stream::Pipe;
    options.output = ChildProcess::Stream::Pipe;
    options.errors = ChildProcess::Stream::Capture;
    return child_.Start(options, reason);
}

bool HelperProcess::Read(const std::string& drawing, std::chrono::steady_clock::time_point deadline,
                         const std::function<bool(std::string_view line)>& onLine, HelperRun& run)
{
    using zkos::ChildProcess;
    run = {};
    const nlohmann::json request = {{"drawing", drawing}};
    // Compact output with line breaks in the path escaped keeps the request on one line. The
    // replace handler puts a substitute for invalid UTF-8, where the default would throw. If the
    // write fails, the loop is skipped and the child is reaped below.
    bool ended = !writeAll(child_.InputFd(), request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    for (std::string line; !ended;) {
        const auto read = child_.ReadLine(line, deadline);
        if (read == ChildProcess::Read::End) {
            ended = true;
        } else if (read != ChildProcess::Read::Line) {
            run.timedOut = true;
            break;
        } else if (replyEnd(line, run.exitCode)) {
            run.replied = true;
            break;
        } else {
            // Set before the handler is asked, so a run stopped at its first record is not silent.
            run.silent = false;
            if (!onLine(line)) {
                run.stopped = true;
                break;
            }
        }
    }
    // The one way out that leaves the child running, with its reply read up to the end line and
    // the pipe ready for another request.
    if (run.replied && run.exitCode == 0) return true;
    // A helper that closed its output may still run: it gets until the deadline.
    if (!ended || !child_.Wait(deadline)) {
        // A child that closed its output but did not exit by the deadline counts as timed out. One
        // that was stopped, or replied with a nonzero code, is killed without being marked so.
        run.timedOut = run.timedOut || (!run.stopped && !run.replied && std::chrono::steady_clock::now() >= deadline);
        child_.Kill();
    }
    run.errorTail = child_.ErrorText();
    // The reply's own code stands; the exit status of a child just killed would say nothing about
    // the drawing.
    if (run.replied) return false;
    const auto& exit = child_.ExitStatus();
    if (exit.signalled)
        run.signal = exit.code;
    else
        run.exitCode = exit.code;
    return false;
}

}  // namespace DwgWorks::detail
