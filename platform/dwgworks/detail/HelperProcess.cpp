#include "platform/dwgworks/detail/HelperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <algorithm>

extern char** environ;

namespace DwgWorks::detail {
namespace {

constexpr std::size_t errorTailBytes = 4096;

struct Pipe
{
    int read = -1;
    int write = -1;
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    bool open() { return ::pipe2(&read, O_CLOEXEC) == 0; }
    void closeRead()
    {
        if (read >= 0) ::close(read);
        read = -1;
    }
    void closeWrite()
    {
        if (write >= 0) ::close(write);
        write = -1;
    }
};

// Kills and reaps a child that is still running when it goes out of scope.
struct Child
{
    pid_t pid = -1;
    int status = 0;
    bool reaped = false;
    ~Child()
    {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            wait();
        }
    }
    void wait()
    {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        reaped = true;
    }
    // True when the child ended before the deadline (and is reaped).
    bool waitUntil(std::chrono::steady_clock::time_point deadline)
    {
        for (;;) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) return reaped = true;
            if (done < 0 && errno != EINTR) return false;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            ::usleep(5000);
        }
    }
};

// Reads what is there; false at the end of the stream.
bool drain(int fd, std::string& into)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
            if (static_cast<std::size_t>(got) < sizeof buffer) return true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return got < 0 && errno == EAGAIN;
    }
}

}  // namespace

bool runHelper(const std::vector<std::string>& arguments, int timeoutSeconds,
               const std::function<bool(std::string_view line)>& onLine, HelperRun& run, std::string& reason)
{
    run = {};
    Pipe output, errors;
    if (arguments.empty() || !output.open() || !errors.open()) {
        reason = std::string("cannot make pipes: ") + std::strerror(errno);
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors.write, STDERR_FILENO);
    Child child;
    const int spawned = arguments[0].find('/') == std::string::npos
                            ? ::posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), environ)
                            : ::posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        child.pid = -1;
        reason = "cannot start " + arguments[0] + ": " + std::strerror(spawned);
        return false;
    }
    run.started = true;
    output.closeWrite();
    errors.closeWrite();
    ::fcntl(output.read, F_SETFL, O_NONBLOCK);
    ::fcntl(errors.read, F_SETFL, O_NONBLOCK);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    std::string pending, errorText;
    while (output.read >= 0 || errors.read >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            break;
        }
        pollfd fds[2] = {{output.read, POLLIN, 0}, {errors.read, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) break;
        if (fds[1].revents && !drain(errors.read, errorText)) errors.closeRead();
        if (errorText.size() > 2 * errorTailBytes) errorText.erase(0, errorText.size() - errorTailBytes);
        if (!fds[0].revents) continue;
        const bool open = drain(output.read, pending);
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            if (!onLine(std::string_view(pending).substr(start, end - start))) {
                run.stopped = true;
                break;
            }
        }
        pending.erase(0, start);
        if (run.stopped) break;
        if (!open) {
            if (!pending.empty() && !onLine(pending)) run.stopped = true;
            pending.clear();
            output.closeRead();
        }
    }
    // A child that closed its output may still run: it gets until the deadline.
    const bool ended = output.read < 0 && errors.read < 0 && child.waitUntil(deadline);
    if (!ended) {
        run.timedOut = run.timedOut || (!run.stopped && std::chrono::steady_clock::now() >= deadline);
        ::kill(child.pid, SIGKILL);
        child.wait();
    }
    if (errorText.size() > errorTailBytes) errorText.erase(0, errorText.size() - errorTailBytes);
    run.errorTail = std::move(errorText);
    if (WIFEXITED(child.status)) run.exitCode = WEXITSTATUS(child.status);
    if (WIFSIGNALED(child.status)) run.signal = WTERMSIG(child.status);
    return true;
}

}  // namespace DwgWorks::detail
