/*
 * Finds outside programs on PATH, runs them with their output in files and waits for them to end.
 * Both runProgram forms go through spawnAndWait, which turns a failed start and a death by signal
 * into the same -1. ensureNpmPackage builds on these: it looks for node and npm, takes a file
 * lock, installs when needed and quotes the log in its failure reason.
 */
#include "testing/ExternalProgram.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/os/ChildProcess.h"

namespace fs = std::filesystem;

bool isOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry, as in "/bin::/usr/bin", is skipped, though a shell would take it for the
        // current folder.
        if (!folder.empty() && access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

namespace {

// Spawns the program with standard output in `out` and standard error in `err`,
// or beside it when `err` is empty, and waits for it.
int spawnAndWait(const std::vector<std::string>& arguments, const fs::path& out, const fs::path& err) {
    using zkos::ChildProcess;
    ChildProcess::Options options;
    options.argv = arguments;
    options.searchPath = true;
    options.output = ChildProcess::Stream::File;
    options.outputFile = out.string();
    options.errors = err.empty() ? ChildProcess::Stream::Output : ChildProcess::Stream::File;
    options.errorFile = err.string();
    ChildProcess child;
    std::string error;
    // The deadline is the clock's largest value, so a program that hangs holds the caller with it.
    if (!child.Start(options, error) || !child.Wait(std::chrono::steady_clock::time_point::max())) return -1;
    return child.ExitStatus().signalled ? -1 : child.ExitStatus().code;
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
    // flock belongs to the open file, so a descriptor inherited by npm's processes could keep the
    // lock after the close here; O_CLOEXEC prevents that.
    const int lock = ::open((folder / "install.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    // Closing the descriptor drops the lock, on whichever return leaves the function.
    struct LockRelease {
        int fd;
        ~LockRelease() { if (fd >= 0) ::close(fd); }
    } release{lock};
    // "@scope/name@version": the name ends at the last '@' that is not the first character.
    const std::string name = package.substr(0, package.rfind('@') == 0 ? package.size() : package.rfind('@'));
    // Looked up only after the wait for the lock, so a process that waited finds the other's
    // install. The version is not compared: "a@2" is content with an installed "a@1".
    if (fs::exists(folder / "node_modules" / name / "package.json")) return true;
    const int installed =
        runProgram({"npm", "install", "--no-audit", "--no-fund", "--prefix", folder.string(), package}, log);
    if (installed == 0) return true;
    reason = package + " could not be installed: " + fileText(log);
    return false;
}
