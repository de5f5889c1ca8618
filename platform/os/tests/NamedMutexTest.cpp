/*
 * Tests a mutex that is shared by name between threads and processes and backed by a lock file in
 * the runtime folder. The counting tests let several contenders raise a number in a file by
 * separate reads and writes, so an overlap would show as a total that is too low. The others cover
 * a holder that dies, one that removes the lock file, and a wait that runs out.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/NamedMutex.h"
#include "platform/os/RuntimePaths.h"
#include "testing/TempDir.h"

using namespace std::chrono_literals;
using zkos::NamedMutex;

namespace {

// How long a contender may wait its turn: ample on a loaded machine, where the
// holders of the other threads and processes may run only now and then.
constexpr auto kTurnBound = 60s;

// The process id keeps test runs going on at the same time from sharing a lock. Tests that fork
// build the name beforehand, so parent and children agree on it.
std::string uniqueName(const char* tag) {
    return std::string("zkos_test_") + tag + "_" + std::to_string(::getpid());
}

// Read-modify-write of a counter file; loses updates unless callers are serialised.
void incrementCounterFile(const std::filesystem::path& file) {
    // A file that does not exist yet counts as 0, so the first increment writes 1.
    long value = 0;
    {
        std::ifstream in(file);
        in >> value;
    }
    std::ofstream out(file, std::ios::trunc);
    out << value + 1;
}

long readCounterFile(const std::filesystem::path& file) {
    long value = 0;
    std::ifstream in(file);
    in >> value;
    return value;
}

void incrementUnderMutex(const std::string& name, const std::filesystem::path& file, int times) {
    NamedMutex mutex(name);
    for (int i = 0; i < times; ++i) {
        // A failed assertion leaves only this function; the thread then ends early and the total
        // falls short as well.
        ASSERT_TRUE(mutex.tryLockFor(kTurnBound)) << "no turn within 60 s";
        incrementCounterFile(file);
        mutex.unlock();
    }
}

class NamedMutexTest : public ::testing::Test {
protected:
    TempDir dir_{"zkos_mutex"};
    std::filesystem::path counter_ = dir_.path() / "counter.txt";
};

}  // namespace

TEST_F(NamedMutexTest, ThreadsWithTheirOwnHandlesLoseNoUpdate) {
    const auto name = uniqueName("threads");
    std::vector<std::thread> threads;
    // Four threads with 200 rounds each must give 800.
    for (int t = 0; t < 4; ++t) threads.emplace_back(incrementUnderMutex, name, counter_, 200);
    for (auto& t : threads) t.join();
    EXPECT_EQ(readCounterFile(counter_), 800);
}

TEST_F(NamedMutexTest, ThreadsSharingOneHandleLoseNoUpdate) {
    NamedMutex mutex(uniqueName("shared"));
    // Both threads lock through the same object here, so it has to keep them apart even without a
    // second handle.
    auto work = [&] {
        for (int i = 0; i < 200; ++i) {
            ASSERT_TRUE(mutex.tryLockFor(kTurnBound)) << "no turn within 60 s";
            incrementCounterFile(counter_);
            mutex.unlock();
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(readCounterFile(counter_), 400);
}

TEST_F(NamedMutexTest, ProcessesLoseNoUpdate) {
    const auto name = uniqueName("processes");
    std::vector<pid_t> children;
    for (int p = 0; p < 3; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Made after the fork, so each child has a handle of its own instead of an inherited
            // one.
            NamedMutex mutex(name);
            for (int i = 0; i < 100; ++i) {
                // The child reports through its exit code and leaves with _exit, so it neither
                // runs the remaining tests nor destroys the fixture, whose temporary folder the
                // parent still needs.
                if (!mutex.tryLockFor(kTurnBound)) ::_exit(1);
                incrementCounterFile(counter_);
                mutex.unlock();
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit code 1: no turn within 60 s";
    }
    EXPECT_EQ(readCounterFile(counter_), 300);
}

TEST_F(NamedMutexTest, LockOfADeadProcessDoesNotBlock) {
    const auto name = uniqueName("stale");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        NamedMutex mutex(name);
        ::_exit(mutex.tryLockFor(1000ms) ? 0 : 1);  // dies holding the lock
    }
    int status = 0;
    // Once the child is reaped it is certain that the holder is dead before the parent tries the
    // lock.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The file outlives its holder, so its mere presence must not count as a held lock.
    ASSERT_TRUE(std::filesystem::exists(zkos::runtimeDir() / (name + ".lock")));
    NamedMutex mutex(name);
    EXPECT_TRUE(mutex.tryLockFor(100ms));
    mutex.unlock();
}

TEST_F(NamedMutexTest, AHolderThatRemovesTheFileLeavesNoneAndTheNextHolderLocksAnew) {
    const auto name = uniqueName("removed");
    const auto file = zkos::runtimeDir() / (name + ".lock");
    {
        NamedMutex first(name);
        ASSERT_TRUE(first.tryLockFor(100ms));
        first.unlockAndRemove();
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    NamedMutex next(name);
    ASSERT_TRUE(next.tryLockFor(100ms));
    // A second handle must meet the first on the newly made file; if each had locked a file of its
    // own, both would succeed.
    NamedMutex other(name);
    EXPECT_FALSE(other.tryLockFor(10ms)) << "held by the next one";
    next.unlockAndRemove();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(NamedMutexTest, WaitEndsAfterTimeoutWhileAnotherHolds) {
    const auto name = uniqueName("timeout");
    NamedMutex holder(name);
    ASSERT_TRUE(holder.tryLockFor(100ms));
    // Starts as true, so the false expected below can only come from the attempt itself.
    bool obtained = true;
    std::chrono::steady_clock::duration waited{};
    std::thread other([&] {
        NamedMutex waiter(name);
        const auto start = std::chrono::steady_clock::now();
        obtained = waiter.tryLockFor(50ms);
        waited = std::chrono::steady_clock::now() - start;
    });
    // The join comes before the results are read, so they need no lock of their own.
    other.join();
    EXPECT_FALSE(obtained);
    // Only the lower bound is checked, as a loaded machine may wake the waiter late.
    EXPECT_GE(waited, 50ms);
    holder.unlock();
}
