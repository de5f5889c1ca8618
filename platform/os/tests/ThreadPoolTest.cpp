/*
 * Checks ThreadPool's worker count, job order, nested submits and shutdown. Jobs change plain
 * locals of the test through Board, whose one mutex guards them and whose condition variable wakes
 * the waiting test. Several tests hold a worker inside a job until a flag is set, so that the
 * state under test is reached by order and not by sleeping. The pool is declared after the state
 * its jobs use, because locals are destroyed in reverse order.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/ThreadPool.h"

using namespace std::chrono_literals;
using zkos::ThreadPool;

namespace {

// Shared counters that tests wait on with a bound, so a fault fails instead of hanging.
class Board {
public:
    // Runs the change under the mutex and wakes the waiters after letting go of it, so that they
    // do not wake only to block on the lock.
    template <typename Change>
    void update(Change change) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            change();
        }
        changed_.notify_all();
    }

    // The condition is evaluated with the mutex held, so it may read the shared locals directly
    // but must not call back into Board, whose mutex is not recursive. The answer is false if it
    // still does not hold after ten seconds.
    bool waitUntil(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 10s, done);
    }

    // Gives a consistent view of several values at once, as no update can come between them.
    template <typename Read>
    auto read(Read read) {
        std::lock_guard<std::mutex> lock(mutex_);
        return read();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

TEST(ThreadPool, RunsExactlyThreadCountJobsAtOnce) {
    constexpr int threads = 3;
    Board board;
    int running = 0;
    int mostRunning = 0;
    int finished = 0;
    bool release = false;
    std::set<std::thread::id> workerIds;
    // Declared last so that its workers are joined before the state they use goes.
    ThreadPool pool(threads);
    EXPECT_EQ(pool.threadCount(), 3u);
    // 12 jobs for 3 workers: 9 have to queue while the first 3 are held.
    constexpr int jobs = 4 * threads;
    for (int i = 0; i < jobs; ++i) {
        pool.submit([&] {
            board.update([&] {
                ++running;
                // A peak is kept because a count read later could miss a moment with too many jobs
                // running.
                mostRunning = std::max(mostRunning, running);
                workerIds.insert(std::this_thread::get_id());
            });
            // Holds the worker, so that running can reach 3 only if three jobs are inside at the
            // same time.
            board.waitUntil([&] { return release; });
            board.update([&] {
                --running;
                ++finished;
            });
        });
    }

    EXPECT_TRUE(board.waitUntil([&] { return running == threads; }));
    board.update([&] { release = true; });
    EXPECT_TRUE(board.waitUntil([&] { return finished == jobs; }));
    board.read([&] {
        EXPECT_EQ(mostRunning, threads);
        // The first three jobs overlap and so have different ids; a further id would mean that a
        // worker was added or replaced.
        EXPECT_EQ(workerIds.size(), static_cast<std::size_t>(threads));
    });
}

TEST(ThreadPool, SingleWorkerRunsJobsInSubmissionOrder) {
    Board board;
    std::vector<int> order;
    ThreadPool pool(1);
    // i is captured by value because the loop variable changes before the job runs.
    for (int i = 0; i < 20; ++i) pool.submit([&, i] { board.update([&] { order.push_back(i); }); });

    ASSERT_TRUE(board.waitUntil([&] { return order.size() == 20; }));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
}

// A job's next step runs before work that outside callers queued meanwhile,
// which keeps its own order.
TEST(ThreadPool, AJobsFollowUpRunsBeforeWorkQueuedEarlierFromOutside) {
    Board board;
    std::vector<std::string> order;
    bool queued = false;
    ThreadPool pool(1);
    pool.submit([&] {
        // Keeps the only worker busy until both outside jobs are queued, so the follow-up is
        // certainly submitted after them.
        EXPECT_TRUE(board.waitUntil([&] { return queued; }));
        pool.submit([&] { board.update([&] { order.push_back("follow-up"); }); });
        // Recorded after the submit and still comes first, as the single worker cannot start the
        // follow-up before this job returns.
        board.update([&] { order.push_back("first"); });
    });
    for (const char* name : {"outside 1", "outside 2"})
        pool.submit([&, name] { board.update([&] { order.push_back(name); }); });
    board.update([&] { queued = true; });

    ASSERT_TRUE(board.waitUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "follow-up", "outside 1", "outside 2"}));
}

TEST(ThreadPool, ZeroThreadsStillStartsOneWorker) {
    Board board;
    bool ran = false;
    ThreadPool pool(0);
    EXPECT_EQ(pool.threadCount(), 1u);
    pool.submit([&] { board.update([&] { ran = true; }); });
    EXPECT_TRUE(board.waitUntil([&] { return ran; }));
}

TEST(ThreadPool, JobsMaySubmitFurtherJobs) {
    Board board;
    int ran = 0;
    ThreadPool pool(2);
    pool.submit([&] {
        // The jobs submitted here outlive this lambda, but they capture only locals of the test,
        // which live until the pool is gone.
        for (int i = 0; i < 5; ++i) pool.submit([&] { board.update([&] { ++ran; }); });
    });
    EXPECT_TRUE(board.waitUntil([&] { return ran == 5; }));
}

TEST(ThreadPool, ShutdownDropsQueuedJobsAndWaitsForRunningOnes) {
    Board board;
    bool started = false;
    bool release = false;
    bool runningJobFinished = false;
    int queuedRan = 0;
    int dropped = 0;
    // Held by pointer so that the test can start the destructor at a chosen moment.
    auto pool = std::make_unique<ThreadPool>(1);

    pool->submit([&] {
        board.update([&] { started = true; });
        board.waitUntil([&] { return release; });
        board.update([&] { runningJobFinished = true; });
    });
    // Without this wait the pool might be destroyed before the worker took the job, and the job
    // would be dropped with the rest.
    ASSERT_TRUE(board.waitUntil([&] { return started; }));
    for (int i = 0; i < 4; ++i) {
        // The second function is the drop handler, called in place of the job when the pool
        // discards it.
        pool->submit([&] { board.update([&] { ++queuedRan; }); },
                     [&] { board.update([&] { ++dropped; }); });
    }

    // Destroying the pool blocks until the running job ends, and that job waits for release. On
    // this thread it would keep the test from ever setting it.
    std::thread owner([&] { pool.reset(); });
    // The drop handlers run before the owner waits for the running job.
    EXPECT_TRUE(board.waitUntil([&] { return dropped == 4; }));
    // The running job is still held, so the four drops cannot have waited for it.
    EXPECT_FALSE(board.read([&] { return runningJobFinished; }));
    board.update([&] { release = true; });
    owner.join();

    board.read([&] {
        EXPECT_TRUE(runningJobFinished);
        EXPECT_EQ(queuedRan, 0);
        EXPECT_EQ(dropped, 4);
    });
}

TEST(ThreadPool, SubmitAfterShutdownDropsAtOnce) {
    ThreadPool pool(2);
    pool.shutdown();
    bool ran = false;
    bool dropped = false;
    // No wait follows and the flags are plain bools: the drop handler must have run by the time
    // submit returns.
    pool.submit([&] { ran = true; }, [&] { dropped = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(dropped);
    // Without a drop handler a late job just vanishes.
    pool.submit([&] { ran = true; });
    EXPECT_FALSE(ran);
}

}  // namespace
