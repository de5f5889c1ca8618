#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace LocalCloud {

// A child program started by argument vector (no shell), standard input from
// /dev/null, standard output read line by line, standard error dropped.
class ConsoleProcess
{
public:
    ConsoleProcess() = default;
    // Ends a child still running (as Stop does).
    ~ConsoleProcess();
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;

    // argv[0] is the program path. False with the reason when it cannot start.
    bool Start(const std::vector<std::string>& argv, std::string& error);

    enum class Read { Line, End, TimedOut, Stopped };
    // The next output line (without its line end): waits until the deadline,
    // giving up early when stop() turns true (it is asked a few times a second).
    Read ReadLine(std::string& line, std::chrono::steady_clock::time_point deadline,
                  const std::function<bool()>& stop);

    // SIGTERM, then SIGKILL when the child has not ended within the grace time.
    void Stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
    // Waits for the end of the child (stopping it at the deadline) and
    // describes how it ended: "exit code N" or "killed by signal N".
    std::string Wait(std::chrono::steady_clock::time_point deadline);

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string buffered_;
    int status_ = 0;
    bool reaped_ = false;
};

} // namespace LocalCloud
