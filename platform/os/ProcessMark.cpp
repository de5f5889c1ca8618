#include "platform/os/ProcessMark.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace zkos {

namespace {

std::string bootId()
{
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(in, id);
    return id;
}

// Field 22 of /proc/<pid>/stat; the name in field 2 may hold spaces and parentheses.
std::string startTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    // Fields 3 to 22.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22)
            return field;
    }
    return {};
}

}  // namespace

std::string ProcessStartMark(pid_t pid)
{
    const auto ticks = pid > 0 ? startTicks(pid) : std::string();
    return ticks.empty() ? std::string() : bootId() + "/" + ticks;
}

bool KillLeftoverGroup(pid_t groupId, const std::string& leaderMark)
{
    const auto boot = bootId();
    if (groupId <= 1 || boot.empty() || leaderMark.rfind(boot + "/", 0) != 0)
        return false;
    // A live process of that id must be the leader itself. Without one, the
    // id stays taken while any member of the group lives, so the group is ours.
    const auto current = ProcessStartMark(groupId);
    if (!current.empty() && current != leaderMark)
        return false;
    return ::kill(-groupId, SIGKILL) == 0;
}

int KillMarkedProcesses(const std::string& environmentEntry)
{
    if (environmentEntry.find('=') == std::string::npos)
        return 0;
    int killed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        char* end = nullptr;
        const long pid = std::strtol(name.c_str(), &end, 10);
        if (pid <= 1 || *end != '\0' || pid == ::getpid())
            continue;
        // Unreadable for processes of other users.
        std::ifstream in(entry.path() / "environ", std::ios::binary);
        std::string variable;
        bool marked = false;
        while (!marked && std::getline(in, variable, '\0'))
            marked = variable == environmentEntry;
        if (marked && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0)
            ++killed;
    }
    return killed;
}

}  // namespace zkos
