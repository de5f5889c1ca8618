#include "testing/ExternalProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

bool isOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

namespace {

// Spawns the program with standard output in `out` and standard error in `err`,
// or beside it when `err` is empty, and waits for it.
int spawnAndWait(const std::vector<std::string>& arguments, const fs::path& out, const fs::path& err) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err.empty())
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

int runProgram(const std::vector<std::string>& arguments, const fs::path& log) {
    return spawnAndWait(arguments, log, {});
}

int runProgram(const std::vector<std::string>& arguments, const fs::path& out, const fs::path& err) {
    return spawnAndWait(arguments, out, err);
}

std::string fileText(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

bool ensureNpmPackage(const fs::path& folder, const std::string& package, const fs::path& log,
                      std::string& reason) {
    if (!isOnPath("node") || !isOnPath("npm")) {
        reason = "node or npm is not installed";
        return false;
    }
    fs::create_directories(folder);
    const int lock = ::open((folder / "install.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    struct LockRelease {
        int fd;
        ~LockRelease() { if (fd >= 0) ::close(fd); }
    } release{lock};
    // "@scope/name@version": the name ends at the last '@' that is not the first character.
    const std::string name = package.substr(0, package.rfind('@') == 0 ? package.size() : package.rfind('@'));
    if (fs::exists(folder / "node_modules" / name / "package.json")) return true;
    const int installed =
        runProgram({"npm", "install", "--no-audit", "--no-fund", "--prefix", folder.string(), package}, log);
    if (installed == 0) return true;
    reason = package + " could not be installed: " + fileText(log);
    return false;
}
