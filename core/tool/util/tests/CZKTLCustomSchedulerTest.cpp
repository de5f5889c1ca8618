/*
 * Checks that a pplx scheduler with a fixed number of threads runs tasks and their continuations
 * on those threads, and that work it can no longer run ends as cancelled. Tasks reach the
 * scheduler through the options built by optionsOf, while continuations inherit it from the task
 * before them. Init has to come before the first task, or that task is cancelled. Waits are
 * bounded by polling or by a Gate.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <pplx/pplxtasks.h>

#include "core/tool/util/CZKTLCustomScheduler.h"
#include "core/tool/util/TaskJoin.h"

using namespace std::chrono_literals;
using ZKSmartTool::CZKTLCustomScheduler;

namespace {

// A latch with bounded waits, so a fault fails the test instead of hanging it.
class Gate {
public:
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

    bool waitOpen()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, 10s, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Waits for a task without risking a hang: false when it is not done in time.
template <typename Task>
bool finishesInTime(const Task& task)
{
    // 1000 rounds of 10 ms bound the wait to about 10 seconds, where wait() on the task itself has
    // no limit.
    for (int i = 0; i < 1000 && !task.is_done(); ++i)
        std::this_thread::sleep_for(10ms);
    return task.is_done();
}

// The scheduler_ptr made from a raw pointer does not own the scheduler, so the test has to keep it
// alive while tasks may still be scheduled on it.
pplx::task_options optionsOf(CZKTLCustomScheduler& scheduler)
{
    return pplx::task_options(pplx::scheduler_ptr(&scheduler));
}

TEST(CZKTLCustomScheduler, RunsTasksAndInheritingContinuationsOnItsThreadsAtMostNAtOnce)
{
    constexpr int threads = 2;
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    std::mutex idsMutex;
    std::vector<std::thread::id> ids;
    auto work = [&] {
        const int now = ++running;
        int seen = mostRunning.load();
        // Raises the maximum without a lock. A failed exchange reloads seen: with now 2 and seen
        // 1, if another thread stores 2 first, seen becomes 2 and the loop ends without a write.
        while (now > seen && !mostRunning.compare_exchange_weak(seen, now)) {
        }
        {
            std::lock_guard<std::mutex> lock(idsMutex);
            ids.push_back(std::this_thread::get_id());
        }
        std::this_thread::sleep_for(1ms);
        --running;
    };

    CZKTLCustomScheduler scheduler;
    scheduler.Init(threads);
    std::vector<pplx::task<void>> tasks;
    // The continuation is given no options and so takes its task's scheduler; 16 pairs make 32
    // runs of work.
    for (int i = 0; i < 16; ++i)
        tasks.push_back(pplx::create_task(work, optionsOf(scheduler)).then(work));
    auto all = ZKSmartTool::JoinTasks(tasks);
    ASSERT_TRUE(finishesInTime(all));

    EXPECT_LE(mostRunning.load(), threads);
    std::sort(ids.begin(), ids.end());
    // Adjacent equal ids are merged, which needs the sort above, so the size is then the number of
    // distinct threads.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    EXPECT_LE(ids.size(), static_cast<std::size_t>(threads));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), std::this_thread::get_id()), 0);
}

TEST(CZKTLCustomScheduler, OneThreadRunsTasksOneAfterAnother)
{
    // Filled without a lock, since one worker thread runs the tasks and the test reads it after
    // they are joined.
    std::vector<int> order;
    CZKTLCustomScheduler scheduler;
    scheduler.Init(1);
    std::vector<pplx::task<void>> tasks;
    for (int i = 0; i < 10; ++i)
        tasks.push_back(pplx::create_task([&order, i] { order.push_back(i); }, optionsOf(scheduler)));
    ASSERT_TRUE(finishesInTime(ZKSmartTool::JoinTasks(tasks)));
    ASSERT_EQ(order.size(), 10u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST(CZKTLCustomScheduler, TaskMayStartFurtherTasksOnTheSameScheduler)
{
    CZKTLCustomScheduler scheduler;
    scheduler.Init(1);
    // The body returns a task, which pplx unwraps, so outer is a task<int> that completes with the
    // inner 41. The single thread must be free of the outer body before the inner one can run;
    // waiting inside the body would block both.
    auto outer = pplx::create_task(
        [&] { return pplx::create_task([] { return 41; }, optionsOf(scheduler)); }, optionsOf(scheduler));
    auto result = outer.then([](int value) { return value + 1; });
    ASSERT_TRUE(finishesInTime(result));
    EXPECT_EQ(result.get(), 42);
}

TEST(CZKTLCustomScheduler, DestructionCancelsQueuedTasksAndWaitsForTheRunningOne)
{
    Gate started;
    Gate release;
    std::atomic<int> queuedBodiesRun{0};
    auto scheduler = std::make_unique<CZKTLCustomScheduler>();
    scheduler->Init(1);

    auto running = pplx::create_task(
        [&] {
            started.open();
            release.waitOpen();
            return 7;
        },
        optionsOf(*scheduler));
    // The only thread is now held in the running task, so the three tasks created next must stay
    // queued.
    ASSERT_TRUE(started.waitOpen());
    std::vector<pplx::task<int>> queued;
    for (int i = 0; i < 3; ++i)
        queued.push_back(pplx::create_task([&] { return ++queuedBodiesRun; }, optionsOf(*scheduler)));
    // A continuation queued behind the running task, and one waiting on a dropped task.
    auto afterRunning = running.then([](int value) { return value * 2; });
    // This continuation takes the task itself, so a cancelled antecedent alone would not stop it.
    // Had its body run, its own status would be completed; the canceled checked below shows that
    // the scheduler dropped it.
    auto afterDropped = queued[0].then([](pplx::task<int> previous) { return previous.wait(); });

    // Destruction blocks until the running task returns, so it needs its own thread while the test
    // checks the queued tasks and then opens the gate.
    std::thread owner([&] { scheduler.reset(); });
    for (const auto& task : queued) {
        ASSERT_TRUE(finishesInTime(task));
        EXPECT_EQ(task.wait(), pplx::canceled);
    }
    EXPECT_FALSE(running.is_done());
    release.open();
    owner.join();

    EXPECT_EQ(queuedBodiesRun.load(), 0);
    ASSERT_TRUE(running.is_done());
    EXPECT_EQ(running.get(), 7);
    ASSERT_TRUE(finishesInTime(afterRunning));
    // The value 7 was produced, but the continuation was due on a scheduler already shutting down,
    // so it is cancelled rather than giving 14.
    EXPECT_EQ(afterRunning.wait(), pplx::canceled);
    ASSERT_TRUE(finishesInTime(afterDropped));
    EXPECT_EQ(afterDropped.wait(), pplx::canceled);
    // get() throws for a cancelled task, where wait() just returns the status.
    EXPECT_THROW(queued[1].get(), pplx::task_canceled);
}

TEST(CZKTLCustomScheduler, WorkScheduledBeforeInitCompletesAsCancelled)
{
    CZKTLCustomScheduler scheduler;
    bool ran = false;
    auto task = pplx::create_task([&] { ran = true; }, optionsOf(scheduler));
    ASSERT_TRUE(finishesInTime(task));
    EXPECT_EQ(task.wait(), pplx::canceled);
    EXPECT_FALSE(ran);
}

}  // namespace
