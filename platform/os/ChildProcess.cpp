/*
 * Runs a child process in a process group of its own, passes its output on line by line, keeps the
 * tail of its captured errors and records how it ended. Start sets up the streams and spawns;
 * after that ReadLine and Wait both work through pump, which polls the descriptors, fills the
 * buffers and looks for the exit. The exit status is collected in reap alone, which also kills
 * what is left of the group. An object starts at most one child, and its buffers and descriptors
 * are used without a lock, so calls on it must not overlap.
 */
#include "platform/os/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

extern char** environ;

namespace zkos {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t chunkBytes = 65536;
// What is read of standard output once the child has exited: what it left
// in the pipe, not what a grandchild goes on writing.
constexpr std::size_t drainAfterExitBytes = 1 << 20;
// How often ReadLine asks its stop condition.
constexpr milliseconds readSlice(200);
// How often the child's end is looked for where the kernel cannot signal it.
constexpr milliseconds exitPollSlice(20);

// Owns both ends of a pipe until take hands one over. Whatever was not taken is closed when the
// object goes out of scope, which covers the failure paths of Start as well as the child's ends
// after a successful spawn.
struct Pipe
{
    int ends[2] = {-1, -1};
    ~Pipe()
    {
        for (int& end : ends)
            if (end >= 0)
                ::close(end);
    }
    // Close-on-exec keeps these descriptors out of other children. The copies that dup2 makes for
    // this child do not carry the flag.
    bool open() { return ::pipe2(ends, O_CLOEXEC) == 0; }
    int take(int which)
    {
        const int fd = ends[which];
        ends[which] = -1;
        return fd;
    }
};

struct SpawnSetup
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        // A group of its own, nothing blocked, every action the default.
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        // Ignored signals survive exec, so without this a parent that ignores SIGPIPE would pass
        // that on. SIGKILL and SIGSTOP are left out because their action cannot be changed.
        sigset_t all;
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        posix_spawnattr_setsigdefault(&attributes, &all);
        // Zero makes the child leader of a new group whose id is its own pid. The kill calls on
        // -pid_ depend on that.
        posix_spawnattr_setpgroup(&attributes, 0);
        // The attributes set above take effect only when their flags are named here.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    void open(int fd, const std::string& file, int flags, mode_t mode)
    {
        posix_spawn_file_actions_addopen(&actions, fd, file.c_str(), flags, mode);
    }
    void dup(int from, int to) { posix_spawn_file_actions_adddup2(&actions, from, to); }
};

bool isOutputFile(ChildProcess::Stream stream)
{
    return stream == ChildProcess::Stream::File || stream == ChildProcess::Stream::Append;
}

int fileFlags(ChildProcess::Stream stream)
{
    return O_WRONLY | O_CREAT | (stream == ChildProcess::Stream::Append ? O_APPEND : O_TRUNC);
}

// The kernel's descriptor that turns readable when the process ends; -1 where there is none.
int exitDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    // On a kernel without this call the result is -1, and pump then falls back to looking for the
    // exit at short intervals.
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0)
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
#else
    (void)pid;
    return -1;
#endif
}

// The parent's environment with the entries given set over it.
std::vector<char*> environmentWith(const std::vector<std::string>& entries)
{
    // The pointers borrow from environ and from the entries, so both must stay unchanged until the
    // spawn is done.
    std::vector<char*> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view present(*entry);
        const auto named = [&](const std::string& given) {
            const auto equals = given.find('=');
            // Whole names are compared: a given "LANG=C" replaces an inherited "LANG=de" but
            // leaves "LANGUAGE=de" alone.
            return present.substr(0, present.find('=')) == std::string_view(given).substr(0, equals);
        };
        if (std::none_of(entries.begin(), entries.end(), named))
            merged.push_back(*entry);
    }
    for (const auto& entry : entries)
        merged.push_back(const_cast<char*>(entry.c_str()));
    merged.push_back(nullptr);
    return merged;
}

}  // namespace

std::string ChildProcess::Exit::Describe() const
{
    return (signalled ? "killed by signal " : "exit code ") + std::to_string(code);
}

ChildProcess::~ChildProcess()
{
    Kill();
    closeFd(input_);
    closeFd(output_);
    closeFd(errors_);
    closeFd(exitFd_);
}

// Returns false with a message in error when there is no program, a child was started before, or a
// system call fails. The members are set only after a successful spawn, so a failed attempt leaves
// nothing to clean up and may be repeated.
bool ChildProcess::Start(const Options& options, std::string& error)
{
    if (options.argv.empty()) {
        error = "no program to start";
        return false;
    }
    if (pid_ > 0) {
        error = "a child was started already";
        return false;
    }
    // The child's ends must be closed here once it runs. A write end left open in the parent would
    // keep its reads from ever reaching end of file.
    Pipe input, output, errors;
    if ((options.input == Stream::Pipe && !input.open()) || (options.output == Stream::Pipe && !output.open()) ||
        (options.errors == Stream::Capture && !errors.open())) {
        error = std::string("cannot make pipes: ") + std::strerror(errno);
        return false;
    }
    SpawnSetup setup;
    // Apart from Pipe and Inherit, each setting gives the child /dev/null, so its reads end at
    // once instead of waiting on the parent's terminal.
    if (options.input == Stream::Pipe)
        setup.dup(input.ends[0], STDIN_FILENO);
    else if (options.input != Stream::Inherit)
        setup.open(STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.output == Stream::Pipe)
        setup.dup(output.ends[1], STDOUT_FILENO);
    else if (isOutputFile(options.output))
        setup.open(STDOUT_FILENO, options.outputFile, fileFlags(options.output), options.fileMode);
    else if (options.output != Stream::Inherit)
        setup.open(STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The actions run in the child in the order added. Standard output must be in place already,
    // because Stream::Output copies whatever it refers to at this point.
    if (options.errors == Stream::Capture)
        setup.dup(errors.ends[1], STDERR_FILENO);
    else if (options.errors == Stream::Output)
        setup.dup(STDOUT_FILENO, STDERR_FILENO);
    else if (isOutputFile(options.errors))
        setup.open(STDERR_FILENO, options.errorFile, fileFlags(options.errors), options.fileMode);
    else if (options.errors != Stream::Inherit)
        setup.open(STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    for (const auto& argument : options.argv)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    auto environment = environmentWith(options.environment);
    // A name with a slash is a path already. Without the search, a bare name is looked for in the
    // working directory.
    const bool search = options.searchPath && options.argv[0].find('/') == std::string::npos;
    pid_t pid = -1;
    const int spawned =
        search ? ::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environment.data())
               : ::posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environment.data());
    if (spawned != 0) {
        // The spawn functions return the error number and need not set errno, hence strerror on
        // the result.
        error = "cannot start " + options.argv[0] + ": " + std::strerror(spawned);
        return false;
    }
    pid_ = pid;
    exitFd_ = exitDescriptor(pid_);
    // The parent keeps the write end of the input and the read ends of the outputs. A pipe that
    // was not opened yields -1, which the rest of the code takes as closed.
    input_ = input.take(1);
    output_ = output.take(0);
    errors_ = errors.take(0);
    for (const int fd : {output_, errors_})
        if (fd >= 0)
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
    maxLine_ = options.maxLine;
    return true;
}

void ChildProcess::CloseInput()
{
    closeFd(input_);
}

// Lines already buffered can still be read afterwards. A child that goes on writing to the pipe
// gets SIGPIPE, whose default action Start has restored.
void ChildProcess::CloseOutput()
{
    closeFd(output_);
}

void ChildProcess::closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    // Setting -1 makes a second close harmless; the number may belong to another file by then.
    fd = -1;
}

// Buffered lines come first, even when the deadline has passed or the stop condition holds.
// Otherwise it pumps in slices, so that stop is asked again at least about every 200 ms while
// nothing arrives.
ChildProcess::Read ChildProcess::ReadLine(std::string& line, Clock::time_point deadline,
                                          const std::function<bool()>& stop)
{
    lineCut_ = false;
    for (;;) {
        if (takeLine(line))
            return Read::Line;
        if (output_ < 0) {
            if (buffered_.empty())
                return Read::End;
            // A last line without a newline is still delivered: a leftover "ab" becomes "ab\n", is
            // returned as a line, and the next call reports the end.
            buffered_ += '\n';
            continue;
        }
        if (stop && stop())
            return Read::Stopped;
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return Read::TimedOut;
        pump(std::min(left, readSlice));
    }
}

bool ChildProcess::takeLine(std::string& line)
{
    // The search starts at scanned_, since the bytes before it are known to hold no newline. A
    // long line arriving in pieces is thus not searched from the start each time.
    const auto end = buffered_.find('\n', scanned_);
    if (end == std::string::npos) {
        scanned_ = buffered_.size();
        if (maxLine_ == 0 || buffered_.size() <= maxLine_)
            return false;
        line.assign(buffered_, 0, maxLine_);
        buffered_.clear();
        scanned_ = 0;
        // The line is cut before its end has arrived. With a limit of 4, "abcdef" yields "abcd",
        // and readOutput throws away what follows up to the next newline, so the rest does not
        // show up as a line of its own. A limit of 0 means none.
        dropping_ = true;
        lineCut_ = true;
        return true;
    }
    line.assign(buffered_, 0, end);
    buffered_.erase(0, end + 1);
    scanned_ = 0;
    // The carriage return goes before the length check, so a buffered "abcd\r\n" fits a limit of 4
    // uncut.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (maxLine_ != 0 && line.size() > maxLine_) {
        line.resize(maxLine_);
        lineCut_ = true;
    }
    return true;
}

// Returns the bytes read, 0 when the stream has ended or failed and should be closed, and -1 when
// there is nothing to read just now.
long ChildProcess::readOutput()
{
    char chunk[chunkBytes];
    const ssize_t got = ::read(output_, chunk, sizeof chunk);
    if (got < 0)
        return errno == EAGAIN || errno == EINTR ? -1 : 0;
    if (got == 0)
        return 0;
    const char* from = chunk;
    const char* const end = chunk + got;
    if (dropping_) {
        const auto* lineEnd = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(got)));
        if (!lineEnd)
            return got;
        dropping_ = false;
        from = lineEnd + 1;
    }
    buffered_.append(from, end);
    return got;
}

void ChildProcess::readErrors()
{
    char chunk[chunkBytes];
    for (;;) {
        const ssize_t got = ::read(errors_, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0 || errno != EAGAIN)
                closeFd(errors_);
            return;
        }
        errorTail_.append(chunk, static_cast<std::size_t>(got));
        // The tail may grow to twice its limit before it is trimmed, which saves moving the whole
        // buffer on every chunk.
        if (errorTail_.size() > 2 * ErrorTailBytes)
            errorTail_.erase(0, errorTail_.size() - ErrorTailBytes);
    }
}

// Waits at most the given time for output, errors or the exit, and handles what came. An
// interrupted or failed poll is treated like no event, as the callers loop anyway.
void ChildProcess::pump(milliseconds wait)
{
    pollfd watched[3];
    nfds_t count = 0;
    for (const int fd : {output_, errors_, reaped_ ? -1 : exitFd_})
        if (fd >= 0)
            watched[count++] = {fd, POLLIN, 0};
    if (exitFd_ < 0 && !reaped_)
        wait = std::min(wait, exitPollSlice);
    if (::poll(watched, count, static_cast<int>(wait.count())) > 0) {
        for (nfds_t i = 0; i < count; ++i) {
            // Any event leads to a read, as a closed pipe may report only a hang-up. The exit
            // descriptor has no branch: it just wakes the poll, and reap below does the work.
            if (watched[i].revents == 0)
                continue;
            if (watched[i].fd == errors_)
                readErrors();
            else if (watched[i].fd == output_ && readOutput() == 0)
                closeFd(output_);
        }
    }
    if (!reaped_ && reap(WNOHANG)) {
        // What the child wrote is in the pipes by now; a grandchild that holds them open is not waited for.
        long got = 0;
        // Ends when the pipe is empty, at end of file or after about 1 MiB. Closing the output
        // then lets ReadLine hand out the buffered lines and report the end, even if another
        // process still holds the pipe.
        for (std::size_t read = 0; output_ >= 0 && read < drainAfterExitBytes && (got = readOutput()) > 0;)
            read += static_cast<std::size_t>(got);
        closeFd(output_);
        if (errors_ >= 0)
            readErrors();
        closeFd(errors_);
    }
    if (errors_ >= 0 && errorTail_.size() > ErrorTailBytes)
        errorTail_.erase(0, errorTail_.size() - ErrorTailBytes);
}

// Tells whether the child is gone. WNOHANG only looks, 0 waits for the end. Before a successful
// Start the answer is false.
bool ChildProcess::reap(int flags)
{
    if (reaped_)
        return true;
    if (pid_ <= 0)
        return false;
    int status = 0;
    pid_t done;
    while ((done = ::waitpid(pid_, &status, flags)) < 0 && errno == EINTR) {
    }
    if (done == 0)
        return false;
    // This also covers a failed waitpid, for example when the status was collected elsewhere. The
    // child counts as gone then, but exit_ keeps its previous contents.
    reaped_ = true;
    closeFd(exitFd_);
    if (done == pid_) {
        exit_.signalled = WIFSIGNALED(status);
        exit_.code = exit_.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
    }
    // The group ends with its leader; while a member lives, no new process takes the group's id.
    ::kill(-pid_, SIGKILL);
    return true;
}

bool ChildProcess::Exited()
{
    return reap(WNOHANG);
}

// Returns false if the deadline passes first or nothing was started. It keeps reading while it
// waits, because a child blocked on a full pipe would never exit; lines arriving meanwhile are
// discarded, the error tail is kept.
bool ChildProcess::Wait(Clock::time_point deadline)
{
    while (!reap(WNOHANG)) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || pid_ <= 0)
            return false;
        pump(std::min(left, readSlice));
        // Nobody reads piped output now.
        buffered_.clear();
        scanned_ = 0;
    }
    if (errorTail_.size() > ErrorTailBytes)
        errorTail_.erase(0, errorTail_.size() - ErrorTailBytes);
    return true;
}

// Asks the whole group to end, gives it the grace period and then kills it. A grace of zero goes
// straight to the kill.
void ChildProcess::Stop(milliseconds grace)
{
    // The check on pid_ matters for kill: with a pid of 0 the signal would go to the caller's own
    // group.
    if (pid_ <= 0 || reap(WNOHANG))
        return;
    if (grace.count() > 0) {
        ::kill(-pid_, SIGTERM);
        if (Wait(Clock::now() + grace))
            return;
    }
    ::kill(-pid_, SIGKILL);
    // SIGKILL cannot be caught or ignored, so a blocking wait is acceptable here, and it leaves no
    // zombie behind.
    reap(0);
}

// Runs a program to its end or to the timeout. If it cannot be started, started keeps its initial
// value and error holds the reason. After a timeout an exit code is filled in too, so timedOut has
// to be checked first.
ChildResult RunChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                            std::chrono::milliseconds timeout, const std::string& outputFile)
{
    ChildResult result;
    ChildProcess::Options options;
    options.argv.push_back(program);
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    if (!outputFile.empty()) {
        options.output = ChildProcess::Stream::Append;
        options.outputFile = outputFile;
    }
    // Errors share the descriptor of standard output, so with an output file both streams land
    // there in the order written.
    options.errors = ChildProcess::Stream::Output;
    ChildProcess child;
    if (!child.Start(options, result.error))
        return result;
    result.started = true;
    if (!child.Wait(Clock::now() + timeout)) {
        child.Kill();
        result.timedOut = true;
    }
    result.exitCode = child.ExitStatus().ShellCode();
    return result;
}

}  // namespace zkos
