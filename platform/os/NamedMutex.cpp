#include "platform/os/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/os/RuntimePaths.h"

namespace zkos {

namespace {

std::string lockFileName(std::string name) {
    std::replace_if(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\'; }, '_');
    return name + ".lock";
}

}  // namespace

NamedMutex::NamedMutex(const std::string& name) {
    std::filesystem::path folder;
    if (!findRuntimeDir(folder, error_)) return;
    const auto path = folder / lockFileName(name);
    // A link put in place of the lock file is not followed.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) error_ = path.string() + " cannot be opened: " + std::strerror(errno);
    else path_ = path.string();
}

NamedMutex::~NamedMutex() {
    if (fd_ >= 0) ::close(fd_);
}

bool NamedMutex::tryLockFor(std::chrono::milliseconds timeout) {
    if (fd_ < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Both parts are polled until the deadline, the in-process one too: a
    // timed wait on it (pthread_mutex_clocklock) is unseen by ThreadSanitizer.
    while (!inProcess_.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    inProcess_.unlock();
    return false;
}

void NamedMutex::unlock() {
    ::flock(fd_, LOCK_UN);
    inProcess_.unlock();
}

void NamedMutex::unlockAndRemove() {
    ::unlink(path_.c_str());
    unlock();
}

}  // namespace zkos
