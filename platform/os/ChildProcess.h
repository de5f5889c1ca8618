#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace zkos {

// How a child process ended.
struct ChildResult
{
    bool started = false;
    bool timedOut = false;
    // The exit code; 128 + the signal for a child that a signal ended.
    int exitCode = -1;
    // Why it could not start, empty otherwise.
    std::string error;
};

// Runs the program with the arguments as they are (no shell reads them),
// standard input from /dev/null, standard output and error appended to the
// output file (/dev/null when empty), and waits for it. A child still running
// after the time-out is killed and reported as timed out.
ChildResult RunChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                            std::chrono::milliseconds timeout, const std::string& outputFile = std::string());

}  // namespace zkos
