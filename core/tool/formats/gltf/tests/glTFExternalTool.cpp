#include "core/tool/formats/gltf/tests/glTFExternalTool.h"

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

int runProgram(const std::vector<std::string>& arguments, const fs::path& log) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string fileText(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

bool ensureGltfValidator(const fs::path& log, std::string& reason) {
    if (!isOnPath("node") || !isOnPath("npm")) {
        reason = "node or npm is not installed";
        return false;
    }
    const fs::path installFolder = GLTF_VALIDATOR_DIR;
    // Test programs running side by side install it once.
    fs::create_directories(installFolder);
    const int lock = ::open((installFolder / "install.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    struct LockRelease {
        int fd;
        ~LockRelease() { if (fd >= 0) ::close(fd); }
    } release{lock};
    if (fs::exists(installFolder / "node_modules" / "gltf-validator" / "package.json")) return true;
    const int installed = runProgram({"npm", "install", "--no-audit", "--no-fund", "--prefix", installFolder.string(),
                                      "gltf-validator@2.0.0-dev.3.10"},
                                     log);
    if (installed == 0) return true;
    reason = "the validator could not be installed: " + fileText(log);
    return false;
}

int runGltfValidator(const fs::path& file, const fs::path& log) {
    return runProgram({"node", GLTF_VALIDATOR_SCRIPT, GLTF_VALIDATOR_DIR, file.string()}, log);
}
