/*
 * Runs a child program with its standard output on a pipe and reads that output as lines under a
 * deadline. Start spawns the child, ReadLine fills a buffer from the pipe and cuts lines from it,
 * and Stop or Wait reaps the child. Once reaped_ is set, the pid is neither signalled nor waited
 * for again. Nothing here locks, so calls on one object must not overlap.
 */
#include "platform/cloud/ConsoleProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace LocalCloud {

namespace {

// Longest single wait in poll, so ReadLine asks stop() again after about 200 ms even when the
// child prints nothing.
constexpr int pollSliceMs = 200;

} // namespace

ConsoleProcess::~ConsoleProcess()
{
    Stop();
    if (output_ >= 0)
        ::close(output_);
}

bool ConsoleProcess::Start(const std::vector<std::string>& argv, std::string& error)
{
    int pipe[2];
    // O_CLOEXEC keeps the pipe's own descriptors out of the child; the copy that dup2 makes on
    // standard output does not carry the flag and stays open there.
    if (argv.empty() || ::pipe2(pipe, O_CLOEXEC) != 0) {
        error = "cannot make a pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The service blocks its stop signals for sigwait; the child must receive them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so SIGPIPE is set back to its default action.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> arguments;
    for (const auto& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, arguments[0], &actions, &attributes, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        // The pid is unspecified after a failed spawn; -1 makes Stop and Wait treat the child as
        // not started.
        pid_ = -1;
        error = "cannot start " + argv[0] + ": " + std::strerror(spawned);
        return false;
    }
    output_ = pipe[0];
    return true;
}

ConsoleProcess::Read ConsoleProcess::ReadLine(std::string& line, std::chrono::steady_clock::time_point deadline,
                                              const std::function<bool()>& stop)
{
    for (;;) {
        // Buffered lines are served before stop, the deadline or a closed pipe is looked at. From
        // "a\r\nb" this returns "a" and keeps "b" for later.
        const auto end = buffered_.find('\n');
        if (end != std::string::npos) {
            line = buffered_.substr(0, end);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            buffered_.erase(0, end + 1);
            return Read::Line;
        }
        if (output_ < 0)
            return Read::End;
        if (stop && stop())
            return Read::Stopped;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Also keeps a negative timeout from poll, which would wait without limit.
        if (left.count() <= 0)
            return Read::TimedOut;
        pollfd watched{output_, POLLIN, 0};
        if (::poll(&watched, 1, static_cast<int>(std::min<long long>(left.count(), pollSliceMs))) <= 0)
            continue;
        char chunk[4096];
        const auto n = ::read(output_, chunk, sizeof chunk);
        if (n > 0) {
            buffered_.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        ::close(output_);
        // Marks the pipe as closed: the next passes hand out what is buffered and then return End,
        // and the destructor does not close it twice.
        output_ = -1;
        // A last line without its line end still counts.
        if (!buffered_.empty())
            buffered_ += '\n';
    }
}

void ConsoleProcess::Stop(std::chrono::milliseconds grace)
{
    if (pid_ <= 0 || reaped_)
        return;
    // A child that has already ended is only reaped, without a signal or the grace time.
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        reaped_ = true;
        return;
    }
    ::kill(pid_, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < until) {
        if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
            reaped_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
    reaped_ = true;
}

std::string ConsoleProcess::Wait(std::chrono::steady_clock::time_point deadline)
{
    if (pid_ <= 0)
        return "not started";
    while (!reaped_ && std::chrono::steady_clock::now() < deadline) {
        const pid_t ended = ::waitpid(pid_, &status_, WNOHANG);
        // An error other than an interruption means there is no child to wait for.
        if (ended == pid_ || (ended < 0 && errno != EINTR))
            reaped_ = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Does nothing once the child is reaped. Past the deadline it ends the child, and status_ then
    // tells of that: death by SIGTERM gives "killed by signal 15".
    Stop();
    if (WIFSIGNALED(status_))
        return "killed by signal " + std::to_string(WTERMSIG(status_));
    return "exit code " + std::to_string(WEXITSTATUS(status_));
}

} // namespace LocalCloud
