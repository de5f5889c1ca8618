#include "testing/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "testing/ExternalProgram.h"

namespace {

// Two servers starting at once may pick the same display; the loser exits
// without a number and the next try takes another.
constexpr int kAttempts = 5;
// A loaded machine may take long to start one.
constexpr int kNumberWaitMs = 60000;

}  // namespace

XvfbServer::~XvfbServer() { stop(); }

void XvfbServer::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool XvfbServer::start(std::string& reason, const std::string& screen) {
    if (!isOnPath("Xvfb")) {
        reason = "Xvfb is not installed (scripts/setup installs xvfb)";
        return false;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (startOnce(reason, screen)) return true;
        stop();
    }
    reason += " (" + std::to_string(kAttempts) + " attempts)";
    return false;
}

bool XvfbServer::startOnce(std::string& reason, const std::string& screen) {
    int channel[2];
    if (pipe(channel) != 0) {
        reason = "no pipe";
        return false;
    }
    // Xvfb picks the first free display and writes its number to the descriptor.
    const std::string fd = std::to_string(channel[1]);
    std::vector<std::string> words = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The server ends with the test program, also one that never stops it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        close(channel[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    const bool spawned = pid_ > 0;
    close(channel[1]);
    if (!spawned) {
        close(channel[0]);
        pid_ = -1;
        reason = "Xvfb did not start";
        return false;
    }
    std::string number;
    pollfd wait = {channel[0], POLLIN, 0};
    char c = 0;
    while (true) {
        const int polled = poll(&wait, 1, kNumberWaitMs);
        if (polled < 0 && errno == EINTR) continue;
        if (polled != 1) break;
        const ssize_t got = read(channel[0], &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got != 1 || c == '\n') break;
        number += c;
    }
    close(channel[0]);
    if (number.empty() || c != '\n') {
        reason = "Xvfb gave no display number";
        return false;
    }
    display_ = ":" + number;
    return true;
}
