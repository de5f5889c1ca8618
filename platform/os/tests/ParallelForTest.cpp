/*
 * Checks zkos::ParallelFor by recording its calls: how often each index ran, on which threads, and
 * what became of an exception. The lambdas write to locals of their test by reference, which
 * relies on ParallelFor returning only after its calls have ended.
 */
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/ParallelFor.h"

namespace {

TEST(ParallelFor, CallsEveryIndexOnceAcrossWorkers) {
    constexpr std::size_t kCount = 200;
    // Atomics cannot be copied or moved, so the vector gets its full size here, with each count at
    // zero.
    std::vector<std::atomic<int>> calls(kCount);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    zkos::ParallelFor(kCount, 4, [&](std::size_t i) {
        ++calls[i];
        // The set is shared by the workers and needs the lock; the counters above are atomic and
        // do not.
        std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
    });
    for (std::size_t i = 0; i < kCount; ++i) EXPECT_EQ(1, calls[i].load()) << "index " << i;
    // With several threads the caller only waits and runs no index itself.
    EXPECT_EQ(0u, threads.count(std::this_thread::get_id()));
    EXPECT_LE(threads.size(), 4u);
}

TEST(ParallelFor, OneThreadRunsHereInOrder) {
    for (std::size_t threadCount : {0u, 1u}) {
        std::vector<std::size_t> order;
        const std::thread::id caller = std::this_thread::get_id();
        zkos::ParallelFor(5, threadCount, [&](std::size_t i) {
            EXPECT_EQ(caller, std::this_thread::get_id());
            order.push_back(i);
        });
        EXPECT_EQ((std::vector<std::size_t>{0, 1, 2, 3, 4}), order);
    }
    bool called = false;
    zkos::ParallelFor(0, 8, [&](std::size_t) { called = true; });
    EXPECT_FALSE(called);
}

TEST(ParallelFor, RethrowsAfterTheOtherCallsFinish) {
    std::atomic<int> finished{0};
    EXPECT_THROW(zkos::ParallelFor(16, 4,
                                   [&](std::size_t i) {
                                       if (i == 3) throw std::runtime_error("index 3");
                                       ++finished;
                                   }),
                 std::runtime_error);
    // 16 indices less the one that threw: the exception stops no other index.
    EXPECT_EQ(15, finished.load());
}

}  // namespace
