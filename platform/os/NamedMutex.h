#pragma once

#include <chrono>
#include <mutex>
#include <string>

namespace zkos {

// A mutex shared by every thread and process that uses the same name.
//
// Across processes it is an flock() on a lock file named after the mutex in the
// user's own runtime folder (runtimeDir), where no other user can hold it; the kernel releases the lock when the holder dies, so a stale
// lock file never blocks. flock() does not exclude threads sharing one open file,
// so an in-process mutex is taken first.
class NamedMutex {
public:
    explicit NamedMutex(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // False when the lock file could not be opened; every lock attempt then fails.
    bool isValid() const { return fd_ >= 0; }
    // Why the lock file could not be opened; empty while it is valid.
    const std::string& error() const { return error_; }

    // Waits at most `timeout`; true when the mutex is held.
    bool tryLockFor(std::chrono::milliseconds timeout);
    void unlock();
    // Removes the lock file, then unlocks: for a name that one holder uses
    // after another and nobody waits for, so that such names leave no file.
    // Only while the mutex is held.
    void unlockAndRemove();

private:
    std::mutex inProcess_;
    int fd_ = -1;
    std::string path_;
    std::string error_;
};

}  // namespace zkos
