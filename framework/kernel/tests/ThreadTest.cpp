/*
 * Starts small works on ThreadController, and in one test on ThreadPool, to check which thread
 * runs a completion and which ways of ending a work drop it. The controller is a single shared
 * object, so TearDown ends leftover works before the next test looks at the id list. Flags set by
 * a work are polled through waitUntil from the main thread, where the completions are expected to
 * run. The id test counts on being the first to start a work in the process.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

#include "framework/kernel/ThreadController.h"
#include "framework/kernel/ThreadPool.h"
#include "testing/qt/QtTestApp.h"

using namespace QORA;

namespace {

// A work that runs until its thread is asked to stop, then says so.
struct StoppableWork {
    // Atomic because the work's thread writes both flags while the main thread polls them.
    std::atomic<bool> started{false};
    std::atomic<bool> returned{false};
    // The returned function holds a pointer to this object, so the object has to outlive the work;
    // the tests see the work end before their local goes out of scope.
    std::function<bool()> function() {
        return [this] {
            started = true;
            while (!QThread::currentThread()->isInterruptionRequested()) QThread::msleep(1);
            returned = true;
            return true;
        };
    }
};

class Threads : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qtTestApp(); }
    void TearDown() override {
        controller->quitAll();
        QCoreApplication::processEvents();
    }
    ThreadController* controller = ThreadController::getInstance();
};

// First in this program: the ids of the process start at 1.
TEST_F(Threads, IdsCountFromOneAndAreNeverReused) {
    std::atomic<int> calls{0};
    const uint64_t first = controller->work([] { return true; }, [&calls](bool) { ++calls; });
    // Holds only while no work was started earlier in the process: a test placed above this one,
    // or a shuffled order, would make the first id larger.
    EXPECT_EQ(first, 1u);
    ASSERT_TRUE(waitUntil([&calls] { return calls == 1; }));
    // The first work is over by now, so 2 shows that its id 1 is not handed out again.
    EXPECT_EQ(controller->work([] { return true; }, [&calls](bool) { ++calls; }), 2u);
    ASSERT_TRUE(waitUntil([&calls] { return calls == 2; }));
}

TEST_F(Threads, TheResultReachesTheCompletionOnTheMainThread) {
    // Neither pointer needs to be atomic: workThread is written before the completion runs, and
    // doneThread is both written and polled on the main thread.
    QThread* workThread = nullptr;
    QThread* doneThread = nullptr;
    // Starts as the opposite of what the work returns, so the check below passes only if the
    // completion stored the value.
    bool result = true;
    const uint64_t id = controller->work(
        [&workThread] {
            workThread = QThread::currentThread();
            return false;
        },
        [&](bool ok) {
            doneThread = QThread::currentThread();
            result = ok;
        });
    EXPECT_TRUE(controller->getAllWorkId().contains(id));
    ASSERT_TRUE(waitUntil([&doneThread] { return doneThread != nullptr; }));
    EXPECT_FALSE(result);
    EXPECT_EQ(doneThread, QCoreApplication::instance()->thread());
    EXPECT_NE(workThread, doneThread);
    EXPECT_FALSE(controller->getAllWorkId().contains(id));
}

TEST_F(Threads, QuitWaitsForTheWorkAndDropsItsCompletion) {
    std::atomic<bool> returned{false};
    bool completed = false;
    std::atomic<bool> started{false};
    const uint64_t id = controller->work(
        [&] {
            started = true;
            // The pause keeps the work busy while quit is called, so returned is true afterwards
            // because quit waited for it.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            returned = true;
            return true;
        },
        [&completed](bool) { completed = true; });
    ASSERT_TRUE(waitUntil([&started] { return started.load(); }));
    controller->quit(id);
    EXPECT_TRUE(returned);
    EXPECT_TRUE(waitUntil([&] { return !controller->getAllWorkId().contains(id); }));
    // A completion still queued for the main thread would run here; without this the last check
    // could pass merely by looking too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(completed);
}

TEST_F(Threads, WaitReturnsWithTheWorkAndKeepsItsCompletion) {
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> returned{false};
    // Starts true so that only the work's own reading can turn it to false.
    bool interrupted = true;
    bool completed = false;
    const uint64_t id = controller->work(
        [&] {
            started = true;
            while (!stop) QThread::yieldCurrentThread();
            interrupted = QThread::currentThread()->isInterruptionRequested();
            returned = true;
            return true;
        },
        [&completed](bool) { completed = true; });
    ASSERT_TRUE(waitUntil([&started] { return started.load(); }));
    // Has to come before wait: the work loops until it sees stop, and wait blocks this thread
    // until the work returns.
    stop = true;
    controller->wait(id);
    EXPECT_TRUE(returned);
    EXPECT_FALSE(interrupted) << "waiting does not ask the work to stop";
    EXPECT_TRUE(waitUntil([&completed] { return completed; })) << "the completion still runs";
    // The work is over, so waiting for its id again must return instead of blocking.
    controller->wait(id);
}

TEST_F(Threads, CancleAsksTheWorkToStopAndDropsItsCompletion) {
    StoppableWork stoppable;
    bool completed = false;
    const uint64_t id = controller->work(stoppable.function(), [&completed](bool) { completed = true; });
    ASSERT_TRUE(waitUntil([&stoppable] { return stoppable.started.load(); }));
    controller->cancle(id);
    // Unlike quitAll, cancle leaves the id listed when it returns; the id goes later, while
    // waitUntil runs.
    EXPECT_TRUE(controller->getAllWorkId().contains(id));
    EXPECT_TRUE(waitUntil([&] { return !controller->getAllWorkId().contains(id); }));
    EXPECT_TRUE(stoppable.returned);
    EXPECT_FALSE(completed);
}

TEST_F(Threads, QuitAllEndsEveryWorkBeforeItReturns) {
    StoppableWork one;
    StoppableWork two;
    int completions = 0;
    controller->work(one.function(), [&completions](bool) { ++completions; });
    controller->work(two.function(), [&completions](bool) { ++completions; });
    // Both works must be running first, since a work that never began would leave its returned
    // flag false.
    ASSERT_TRUE(waitUntil([&] { return one.started && two.started; }));
    controller->quitAll();
    EXPECT_TRUE(one.returned);
    EXPECT_TRUE(two.returned);
    EXPECT_TRUE(controller->getAllWorkId().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(completions, 0);
}

TEST_F(Threads, UnknownIdsDoNothing) {
    // The number lies far above the ids these tests hand out, so no work can have it.
    controller->quit(999999);
    controller->cancle(999999);
    controller->wait(999999);
    EXPECT_TRUE(controller->getAllWorkId().isEmpty());
}

TEST_F(Threads, ThePoolDeliversResultsOnTheMainThread) {
    // The vectors have no lock because both completions are expected on the main thread.
    std::vector<QThread*> doneThreads;
    std::vector<bool> results;
    for (bool value : {true, false})
        ThreadPool::getInstance()->work([value] { return value; },
                                        [&](bool ok) {
                                            doneThreads.push_back(QThread::currentThread());
                                            results.push_back(ok);
                                        });
    ASSERT_TRUE(waitUntil([&results] { return results.size() == 2; }));
    for (QThread* thread : doneThreads) EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    // The two works may finish in either order; sorting puts false before true and makes the
    // comparison independent of it.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, std::vector<bool>({false, true}));
}

}  // namespace
