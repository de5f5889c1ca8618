/*
 * Checks background tasks that are grouped by a scope name and report back to a receiver object. A
 * work runs off the test's thread and watches its TaskControl for cancellation, while progress and
 * completion are delivered on the application's thread as waitUntil waits. ProjectTasks is one
 * shared instance, so a test has to end the tasks it starts, above all those that run until
 * cancelled. Callbacks and works refer to locals of the test, which must outlive them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

#include "framework/kernel/ProjectTasks.h"
#include "testing/qt/QtTestApp.h"

using namespace QORA;

namespace {

// A work that runs until its task is cancelled.
struct UntilCancelled {
    // Atomic because the work sets the flags on its own thread while the test reads them.
    std::atomic<bool> started{false};
    std::atomic<bool> returned{false};
    ProjectTasks::Work function() {
        // Captures this, so the object must stay alive until the work has returned.
        return [this](TaskControl& control) {
            started = true;
            while (!control.isCancelled()) QThread::msleep(1);
            returned = true;
            // Answers success even after cancellation, so a false ok in the result has to come
            // from ProjectTasks.
            return TaskResult::success();
        };
    }
};

// The completions a receiver saw, with the thread they ran on.
struct Completions {
    QObject receiver;
    std::vector<TaskResult> results;
    std::vector<QThread*> threads;
    ProjectTasks::Done function() {
        return [this](const TaskResult& result) {
            // The vectors have no lock, so completions must run on the thread that reads them.
            results.push_back(result);
            threads.push_back(QThread::currentThread());
        };
    }
};

class Tasks : public ::testing::Test {
protected:
    // The application object must exist before the tests, which compare against its thread and
    // wait for deliveries to it.
    static void SetUpTestSuite() { qtTestApp(); }
    ProjectTasks* tasks = ProjectTasks::getInstance();
};

TEST_F(Tasks, ClosingAScopeCancelsAndWaitsForItsTasksOnly) {
    UntilCancelled first, second, other;
    Completions done;
    tasks->start("project-a", &done.receiver, first.function(), done.function());
    tasks->start("project-a", &done.receiver, second.function(), done.function());
    const uint64_t otherId = tasks->start("project-b", &done.receiver, other.function(), done.function());
    // Cancelling before a work has begun would not prove that cancelScope waits for it, so all
    // three must be running first.
    ASSERT_TRUE(waitUntil([&] { return first.started && second.started && other.started; }));

    tasks->cancelScope("project-a");
    EXPECT_TRUE(first.returned && second.returned) << "the scope's works returned before cancelScope did";
    // A task stops running when its work returns but stays unfinished until its completion has
    // run. Right after cancelScope, project-a therefore has none running and two unfinished.
    EXPECT_TRUE(tasks->runningOf("project-a").isEmpty());
    EXPECT_EQ(tasks->unfinishedOf("project-a").size(), 2) << "their completions have not run yet";
    EXPECT_FALSE(other.returned);
    EXPECT_EQ(tasks->runningOf("project-b"), QList<uint64_t>{otherId});
    ASSERT_TRUE(waitUntil([&] { return done.results.size() == 2; }));
    EXPECT_TRUE(tasks->unfinishedOf("project-a").isEmpty());
    EXPECT_EQ(tasks->unfinishedOf("project-b"), QList<uint64_t>{otherId});
    for (const TaskResult& result : done.results) {
        EXPECT_TRUE(result.cancelled);
        EXPECT_FALSE(result.ok) << "a cancelled task is no success, whatever its work answered";
    }

    // This work would otherwise loop forever, as cancelling project-a did not touch it.
    tasks->cancelAndWait(otherId);
    EXPECT_TRUE(other.returned);
    // The third completion writes into the local done, so it is awaited before done goes out of
    // scope.
    ASSERT_TRUE(waitUntil([&] { return done.results.size() == 3; }));
}

TEST_F(Tasks, ResultReasonAndProgressReachTheWindowsThread) {
    struct Case {
        const char* name;
        ProjectTasks::Work work;
        bool ok;
        QString reason;
        QVariant value;
    };
    // The three works report the same progress and differ in how they end: an answer, a refusal or
    // an exception. An exception must arrive as a failure with its what() text as the reason.
    const std::vector<Case> cases = {
        {"success", [](TaskControl& control) {
             control.setProgress(50);
             control.setProgress(100);
             return TaskResult::success(42);
         }, true, QString(), 42},
        {"failure", [](TaskControl& control) {
             control.setProgress(50);
             control.setProgress(100);
             return TaskResult::failure("the server refused");
         }, false, "the server refused", QVariant()},
        {"exception", [](TaskControl& control) -> TaskResult {
             control.setProgress(50);
             control.setProgress(100);
             // This body has no return statement, so the lambda needs its explicit TaskResult
             // type; otherwise void would be deduced.
             throw std::runtime_error("disk full");
         }, false, "disk full", QVariant()},
    };
    for (const Case& c : cases) {
        Completions done;
        std::vector<int> progress;
        std::vector<QThread*> progressThreads;
        bool progressBeforeDone = false;
        tasks->start("tab", &done.receiver, c.work, [&](const TaskResult& result) {
            // Measured inside the completion, since a check after the wait could not tell whether
            // both reports came earlier.
            progressBeforeDone = progress.size() == 2;
            // Builds the recording function and calls it at once, so the result and its thread are
            // kept as in the other tests.
            done.function()(result);
        }, [&](int percent) {
            progress.push_back(percent);
            progressThreads.push_back(QThread::currentThread());
        });
        ASSERT_TRUE(waitUntil([&] { return !done.results.empty(); })) << c.name;
        const TaskResult& result = done.results.front();
        EXPECT_EQ(result.ok, c.ok) << c.name;
        EXPECT_FALSE(result.cancelled) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
        EXPECT_EQ(result.value, c.value) << c.name;
        EXPECT_EQ(done.threads.front(), QCoreApplication::instance()->thread()) << c.name;
        EXPECT_TRUE(progressBeforeDone) << c.name;
        EXPECT_EQ(progress, (std::vector<int>{50, 100})) << c.name;
        for (QThread* thread : progressThreads) EXPECT_EQ(thread, QCoreApplication::instance()->thread()) << c.name;
    }
}

TEST_F(Tasks, AGoneReceiverGetsNeitherProgressNorCompletion) {
    std::atomic<bool> started{false};
    std::atomic<bool> receiverGone{false};
    std::atomic<bool> progressSent{false};
    // A plain int will do, as callbacks are delivered on the test's thread if they come at all.
    int calls = 0;
    auto receiver = std::make_unique<QObject>();
    const uint64_t id = tasks->start(
        "tab", receiver.get(),
        [&](TaskControl& control) {
            started = true;
            while (!receiverGone) QThread::msleep(1);
            control.setProgress(10);
            progressSent = true;
            while (!control.isCancelled()) QThread::msleep(1);
            return TaskResult::success();
        },
        [&](const TaskResult&) { ++calls; }, [&](int) { ++calls; });
    ASSERT_TRUE(waitUntil([&] { return started.load(); }));
    receiver.reset();
    // Must follow the reset; set earlier, it could let the progress out while the receiver still
    // exists.
    receiverGone = true;
    ASSERT_TRUE(waitUntil([&] { return progressSent.load(); }));
    // Ends the work's second loop and waits for it, so the flags it refers to are no longer in use
    // when the test returns.
    tasks->cancelAndWait(id);
    // A later task's completion comes after the first's was due.
    Completions later;
    tasks->start("tab", &later.receiver, [](TaskControl&) { return TaskResult::success(); }, later.function());
    ASSERT_TRUE(waitUntil([&] { return !later.results.empty(); }));
    // Both callbacks raise the same counter, so zero rules out progress as well as completion.
    EXPECT_EQ(calls, 0);
}

}  // namespace
