#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zkos {

// A child program started by argument vector (no shell reads it), in a
// process group of its own, with an empty signal mask and default signal
// actions, so that what its parent blocks or ignores does not reach it.
// Stopping and time-outs signal the whole group: what the child started
// goes with it. The destructor kills and reaps a child still running.
class ChildProcess
{
public:
    enum class Stream {
        Null,     // /dev/null
        Inherit,  // the parent's
        Pipe,     // standard input: written through InputFd; output: read with ReadLine
        Capture,  // standard error only: the last ErrorTailBytes kept (ErrorText)
        File,     // the file, truncated
        Append,   // the file, appended to
        Output,   // standard error only: where standard output goes
    };
    struct Options
    {
        // argv[0] is the program; without a "/" it is looked up on PATH when searchPath is set.
        std::vector<std::string> argv;
        bool searchPath = false;
        Stream input = Stream::Null;
        Stream output = Stream::Null;
        std::string outputFile;
        Stream errors = Stream::Null;
        std::string errorFile;
        mode_t fileMode = 0644;
        // 0: lines as long as they come; else a longer line is cut there and the rest of it dropped.
        std::size_t maxLine = 0;
        // "NAME=value" entries set in the child's environment besides the parent's.
        std::vector<std::string> environment;
    };
    struct Exit
    {
        bool signalled = false;
        // The exit code, or the signal that ended the child.
        int code = -1;
        // The exit code; 128 + the signal for a child that a signal ended.
        int ShellCode() const { return signalled ? 128 + code : code; }
        // "exit code N" or "killed by signal N".
        std::string Describe() const;
    };
    enum class Read { Line, End, TimedOut, Stopped };

    static constexpr std::size_t ErrorTailBytes = 4096;

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False, with the reason, when the child cannot start.
    bool Start(const Options& options, std::string& error);
    pid_t Pid() const { return pid_; }
    // The write end of a piped standard input (-1 otherwise); CloseInput ends it.
    int InputFd() const { return input_; }
    void CloseInput();
    // The read end of piped standard output, for callers that poll it themselves.
    int OutputFd() const { return output_; }
    void CloseOutput();

    // The next line of piped standard output, without its line end. The
    // output ends at its end of file or once the child has exited and what
    // it wrote is read (a grandchild holding the pipe open does not keep it
    // going). Waits until the deadline, giving up early when stop() turns
    // true (asked a few times a second). A last line without a line end counts.
    Read ReadLine(std::string& line, std::chrono::steady_clock::time_point deadline,
                  const std::function<bool()>& stop = {});
    // The line ReadLine gave last was longer than maxLine and was cut.
    bool LineWasCut() const { return lineCut_; }
    // The end of captured standard error.
    const std::string& ErrorText() const { return errorTail_; }

    // True once the child has exited (it is reaped; ExitStatus tells how).
    bool Exited();
    // Waits for the child until the deadline; true when it exited by then.
    // Captured standard error is read meanwhile, piped output dropped.
    bool Wait(std::chrono::steady_clock::time_point deadline);
    // SIGTERM to the group, SIGKILL once the grace time has passed; then reaped.
    void Stop(std::chrono::milliseconds grace);
    // SIGKILL to the group at once; then reaped.
    void Kill() { Stop(std::chrono::milliseconds(0)); }
    // How the child ended (after Exited, Wait, Stop or Kill).
    const Exit& ExitStatus() const { return exit_; }

private:
    bool reap(int flags);
    // Waits at most the time for output, captured errors or the child's end; reads what came.
    void pump(std::chrono::milliseconds wait);
    void readErrors();
    // Takes what standard output holds now: the bytes read, 0 at its end, -1 when none are there yet.
    long readOutput();
    bool takeLine(std::string& line);
    void closeFd(int& fd);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    int exitFd_ = -1;
    bool reaped_ = false;
    Exit exit_;
    std::size_t maxLine_ = 0;
    std::string buffered_;
    // Bytes of buffered_ already searched for a line end.
    std::size_t scanned_ = 0;
    // Dropping the rest of a line that was cut.
    bool dropping_ = false;
    bool lineCut_ = false;
    std::string errorTail_;
};

// How a child run to its end went.
struct ChildResult
{
    bool started = false;
    bool timedOut = false;
    // The exit code; 128 + the signal for a child that a signal ended.
    int exitCode = -1;
    // Why it could not start, empty otherwise.
    std::string error;
};

// Runs the program with the arguments as they are, standard input from
// /dev/null, standard output and error appended to the output file
// (/dev/null when empty), and waits for it. A child still running after the
// time-out is killed with its process group and reported as timed out.
ChildResult RunChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                            std::chrono::milliseconds timeout, const std::string& outputFile = std::string());

}  // namespace zkos
