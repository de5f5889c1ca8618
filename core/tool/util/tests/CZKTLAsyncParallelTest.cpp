/*
 * Checks the order, thread limit, clearing and stopping of a job pool. Each job records what
 * happens to it on a Board owned by the test, under one mutex, and a closed board holds running
 * jobs in Run until the test opens it. The test waits on the same condition variable and then
 * compares the counts. The board is declared before the pool, so it outlives the jobs that refer
 * to it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/tool/util/CZKTLAsyncParallel.h"

using ZKSmartTool::CZKTLAsyncParallel;
using ZKSmartTool::IZKTLEXENODE;

namespace {

// What the jobs of one test saw; jobs can be held until the test opens the gate.
struct Board
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> finished;
    int running = 0;
    int mostRunning = 0;
    int deleted = 0;
    bool open = true;

    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
    // Waits, bounded, for the condition on the board.
    template <class Pred>
    bool WaitFor(Pred pred)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return pred(*this); });
    }
};

class Job : public IZKTLEXENODE
{
public:
    Job(Board& board, int id) : board_(board), id_(id) {}
    ~Job() override
    {
        // Notifying with the mutex held keeps a test that waits for the last deletion from
        // returning, and destroying the board, before notify_all is done.
        std::lock_guard<std::mutex> lock(board_.mutex);
        ++board_.deleted;
        board_.changed.notify_all();
    }
    void Run() override
    {
        std::unique_lock<std::mutex> lock(board_.mutex);
        runThread_ = std::this_thread::get_id();
        // A job counts as running from here until Finish, so with one job held, a second makes
        // both counts 2.
        board_.mostRunning = std::max(board_.mostRunning, ++board_.running);
        board_.changed.notify_all();
        // The wait gives up the mutex, so other jobs can enter Run and the test can read the
        // board.
        board_.changed.wait(lock, [this] { return board_.open; });
    }
    void Finish() override
    {
        std::lock_guard<std::mutex> lock(board_.mutex);
        EXPECT_EQ(runThread_, std::this_thread::get_id());
        --board_.running;
        board_.finished.push_back(id_);
        board_.changed.notify_all();
    }

private:
    Board& board_;
    int id_;
    std::thread::id runThread_;
};

}  // namespace

TEST(CZKTLAsyncParallel, RunsJobsFirstInFirstOutOnOneWorker)
{
    Board board;
    CZKTLAsyncParallel<Job> pool;
    pool.SetThreadLimit(1);
    for (int id = 0; id < 5; ++id)
        pool.AddNode(new Job(board, id));
    ASSERT_TRUE(board.WaitFor([](Board& b) { return b.deleted == 5; }));
    EXPECT_EQ(board.finished, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(CZKTLAsyncParallel, NeverRunsMoreJobsAtOnceThanItsLimit)
{
    Board board;
    board.open = false;
    CZKTLAsyncParallel<Job> pool;
    pool.SetThreadLimit(2);
    for (int id = 0; id < 6; ++id)
        pool.AddNode(new Job(board, id));
    // With the gate closed no job can leave Run, so two are held at once; a third would show up as
    // mostRunning 3.
    ASSERT_TRUE(board.WaitFor([](Board& b) { return b.running == 2; }));
    board.Open();
    ASSERT_TRUE(board.WaitFor([](Board& b) { return b.deleted == 6; }));
    EXPECT_EQ(board.mostRunning, 2);
}

TEST(CZKTLAsyncParallel, ClearPendingDropsOnlyTheWaitingJobs)
{
    Board board;
    board.open = false;
    CZKTLAsyncParallel<Job> pool;
    pool.SetThreadLimit(1);
    for (int id = 0; id < 4; ++id)
        pool.AddNode(new Job(board, id));
    ASSERT_TRUE(board.WaitFor([](Board& b) { return b.running == 1; }));
    pool.ClearPending();
    EXPECT_EQ(pool.PendingCount(), 0u);
    board.Open();
    // Three dropped jobs and the one that ran make 4 deletions, yet only job 0 reaches Finish.
    ASSERT_TRUE(board.WaitFor([](Board& b) { return b.deleted == 4; }));
    EXPECT_EQ(board.finished, (std::vector<int>{0}));
}

TEST(CZKTLAsyncParallel, StopWaitsForTheRunningJobAndRefusesNewOnes)
{
    Board board;
    board.open = false;
    auto pool = std::make_unique<CZKTLAsyncParallel<Job>>();
    pool->AddNode(new Job(board, 1));
    pool->AddNode(new Job(board, 2));
    // No thread limit is set here, so one or both jobs may be running, and the later checks allow
    // for either.
    ASSERT_TRUE(board.WaitFor([](Board& b) { return b.running >= 1; }));
    // Stop blocks on the held job, so another thread has to open the gate.
    std::thread opener([&board] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        board.Open();
    });
    pool->Stop();
    opener.join();
    const int finishedAtStop = int(board.finished.size());
    EXPECT_GE(finishedAtStop, 1);
    pool->AddNode(new Job(board, 3));
    // The refused job is already deleted when AddNode returns, which makes 3 with the first two.
    EXPECT_EQ(board.deleted, 3);
    EXPECT_EQ(int(board.finished.size()), finishedAtStop);
}
