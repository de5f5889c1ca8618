/*
 * Asks the kernel about a process with signal 0 and its /proc stat line, and repeats the question
 * every 10 ms when waiting for an end.
 */
#include "testing/ProcessState.h"

#include <signal.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

bool processRuns(pid_t pid) {
    if (pid <= 0 || ::kill(pid, 0) != 0) return false;
    std::string stat;
    try {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // The process ended while its file was read (ESRCH).
        return false;
    }
    // The state follows the parenthesised name.
    const auto nameEnd = stat.rfind(')');
    // In "42 (a) b) Z 1" the last ")" stands right before " Z", so a parenthesis in the name does
    // no harm.
    return nameEnd == std::string::npos || stat.compare(nameEnd + 1, 2, " Z") != 0;
}

bool processEnds(pid_t pid, std::chrono::milliseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (processRuns(pid) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Asked once more, so an end during the last nap still counts.
    return !processRuns(pid);
}
