/*
 * Tries candidate folders in a fixed order and hands back the first that passes one shared check
 * of type, owner and mode. A set XDG_RUNTIME_DIR is only checked, whereas the temporary and cache
 * candidates are created when missing and then checked. Refusals gather in one text, so a failed
 * search explains each attempt. Nothing is cached: a later call reads the environment and the file
 * system again.
 */
#include "platform/os/RuntimePaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace zkos {

namespace {

const char* const kFolderName = "kelvarn";

// An unset variable and an empty one look the same to callers.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::filesystem::path temporaryRoot() {
    std::error_code error;
    const auto folder = std::filesystem::temp_directory_path(error);
    return error || folder.empty() ? std::filesystem::path("/tmp") : folder;
}

std::filesystem::path cacheRoot() {
    const std::string cache = environment("XDG_CACHE_HOME");
    // A relative value is passed over, since it would make the result depend on the working
    // directory.
    if (!cache.empty() && cache.front() == '/') return cache;
    const std::string home = environment("HOME");
    if (!home.empty() && home.front() == '/') return std::filesystem::path(home) / ".cache";
    return {};
}

// Makes the folder 0700 when it is missing (its parents with the umask's
// modes) and checks it either way.
std::string makePrivateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    // An existing entry is no failure here, because the check below judges whatever holds the
    // name. A parent that could not be made shows up as this call's error.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "cannot be made: " + std::string(std::strerror(errno));
    return privateFolderProblem(folder);
}

void addReason(std::string& reasons, const std::filesystem::path& folder, const std::string& problem) {
    if (!reasons.empty()) reasons += "; ";
    reasons += folder.string() + " " + problem;
}

}  // namespace

std::string privateFolderProblem(const std::filesystem::path& folder) {
    struct stat status {};
    // lstat looks at the entry itself; stat would follow a link and hide it from the next test.
    if (::lstat(folder.c_str(), &status) != 0) return "cannot be read: " + std::string(std::strerror(errno));
    if (S_ISLNK(status.st_mode)) return "is a symbolic link";
    if (!S_ISDIR(status.st_mode)) return "is no folder";
    if (status.st_uid != ::geteuid())
        return "belongs to user " + std::to_string(status.st_uid) + ", not to " + std::to_string(::geteuid());
    // Mode 0750 leaves 050 under this mask and is refused; 0700 leaves 0.
    if ((status.st_mode & 077) != 0) return "gives group or others access";
    return {};
}

bool findRuntimeDir(std::filesystem::path& folder, std::string& reason) {
    reason.clear();
    const std::string xdg = environment("XDG_RUNTIME_DIR");
    if (!xdg.empty()) {
        const std::string problem = xdg.front() == '/' ? privateFolderProblem(xdg) : "is no absolute path";
        if (problem.empty()) {
            folder = xdg;
            return true;
        }
        addReason(reason, "XDG_RUNTIME_DIR " + xdg, problem);
    }
    const std::string own = std::string(kFolderName) + "-" + std::to_string(::geteuid());
    // Without the empty test, a missing cache root would give the relative path "kelvarn/run"
    // under the working directory.
    const std::filesystem::path candidates[] = {
        temporaryRoot() / own,
        cacheRoot().empty() ? std::filesystem::path() : cacheRoot() / kFolderName / "run",
    };
    for (const auto& candidate : candidates) {
        if (candidate.empty()) continue;
        const std::string problem = makePrivateFolder(candidate);
        if (problem.empty()) {
            folder = candidate;
            return true;
        }
        addReason(reason, candidate, problem);
    }
    if (reason.empty()) reason = "no temporary or cache folder is known";
    return false;
}

std::filesystem::path runtimeDir() {
    std::filesystem::path folder;
    std::string reason;
    return findRuntimeDir(folder, reason) ? folder : std::filesystem::path();
}

}  // namespace zkos
