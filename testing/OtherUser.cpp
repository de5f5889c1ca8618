/*
 * Lets a root test act as a second user in two ways: asOtherUser puts setpriv before a command
 * line, while runAsOtherUser forks and changes the ids itself. otherUserConnects takes the second
 * way and brings the connect error back as the child's exit code.
 */
#include "testing/OtherUser.h"

#include <grp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "testing/ExternalProgram.h"

std::string otherUserProblem() {
    if (::geteuid() != 0) return "the test runs as user " + std::to_string(::geteuid()) + ", not as root";
    if (!isOnPath("setpriv")) return "setpriv is missing (scripts/setup installs util-linux)";
    return {};
}

std::vector<std::string> asOtherUser(const std::vector<std::string>& command) {
    const std::string id = std::to_string(kOtherUserId);
    std::vector<std::string> line{"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
    line.insert(line.end(), command.begin(), command.end());
    return line;
}

// Only the low eight bits of work's result come back: 256 reads as 0, and 255 is taken for a
// failed change of user.
int runAsOtherUser(const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        // Groups and gid go first, because setuid gives up the root rights both need.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUserId) != 0 || ::setuid(kOtherUserId) != 0) ::_exit(255);
        ::_exit(work() & 0xff);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    const int code = WEXITSTATUS(status);
    return code == 255 ? -1 : code;
}

int otherUserConnects(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The final zero must fit too: with Linux's 108 bytes, a path may have 107 characters.
    if (path.size() >= sizeof address.sun_path) return ENAMETOOLONG;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return runAsOtherUser([&address] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return errno;
        const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
        ::close(fd);
        return result;
    });
}
