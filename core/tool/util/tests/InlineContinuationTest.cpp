#include <gtest/gtest.h>

#include <thread>

#include <pplx/pplxtasks.h>

#include "core/tool/util/InlineContinuation.h"

using ZKSmartTool::InlineContinuation;

// The continuation runs on the thread that completes its task, before the
// completion returns, and inside then() for a task that has completed.
TEST(InlineContinuation, RunsWhereTheTaskCompletes)
{
    pplx::task_completion_event<int> done;
    std::thread::id ranOn;
    const pplx::task<int> next = pplx::create_task(done).then(
        [&ranOn](int value) {
            ranOn = std::this_thread::get_id();
            return value + 1;
        },
        InlineContinuation());
    std::thread::id completer;
    bool readyWhenSet = false;
    std::thread([&] {
        completer = std::this_thread::get_id();
        done.set(41);
        readyWhenSet = next.is_done();
    }).join();
    EXPECT_EQ(ranOn, completer);
    EXPECT_TRUE(readyWhenSet);
    EXPECT_EQ(next.get(), 42);

    const pplx::task<int> already = pplx::task_from_result(1).then(
        [&ranOn](int value) {
            ranOn = std::this_thread::get_id();
            return value;
        },
        InlineContinuation());
    EXPECT_TRUE(already.is_done());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}
