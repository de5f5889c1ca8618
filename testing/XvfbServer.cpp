#include "testing/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "testing/ExternalProgram.h"

extern char** environ;

XvfbServer::~XvfbServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

bool XvfbServer::start(std::string& reason, const std::string& screen) {
    if (!isOnPath("Xvfb")) {
        reason = "Xvfb is not installed (scripts/setup installs xvfb)";
        return false;
    }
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    if (spawned != 0) {
        close(channel[0]);
        pid_ = -1;
        reason = "Xvfb did not start";
        return false;
    }
    std::string number;
    pollfd wait = {channel[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 20000) == 1 && read(channel[0], &c, 1) == 1 && c != '\n') number += c;
    close(channel[0]);
    if (number.empty() || c != '\n') {
        reason = "Xvfb gave no display number";
        return false;
    }
    display_ = ":" + number;
    return true;
}
