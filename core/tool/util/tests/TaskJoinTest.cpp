/*
 * Checks that JoinTasks turns a vector of tasks into one task that yields the results in input
 * order, or ends the way the first failed task in input order ended. The table test builds each
 * outcome string twice, as value tasks and as void tasks derived from them, and holds both joins
 * to the same expectation. The other two tests are about timing: a join that must stay pending
 * after an early failure, and joins whose tasks are completed from several threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <pplx/pplxtasks.h>

#include "core/tool/util/TaskJoin.h"

using ZKSmartTool::JoinTasks;

namespace {

// One letter per task: 'o' returns its index, 'x' throws its index, 'c' is cancelled.
struct JoinCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the table and free of
    // spaces and punctuation.
    const char* name;
    std::string outcomes;
};

pplx::task<int> taskOf(char outcome, int index)
{
    // The token is cancelled before the task is created, so the body does not run and the task
    // ends as canceled.
    if (outcome == 'c') {
        pplx::cancellation_token_source source;
        source.cancel();
        return pplx::create_task([] { return 0; }, source.get_token());
    }
    // The index doubles as the exception text, which lets the table test tell which of several
    // failures the join passed on.
    return pplx::create_task([outcome, index] {
        if (outcome == 'x')
            throw std::runtime_error(std::to_string(index));
        return index;
    });
}

pplx::task<void> voidOf(const pplx::task<int>& task)
{
    // A continuation that takes the value is skipped when its task throws or is cancelled, so the
    // void task ends the same way.
    return task.then([](int) {});
}

class TaskJoinTable : public ::testing::TestWithParam<JoinCase>
{
};

TEST_P(TaskJoinTable, GivesResultsInOrderOrFailsAsTheFirstFailedTask)
{
    const std::string& outcomes = GetParam().outcomes;
    std::vector<pplx::task<int>> tasks;
    std::vector<pplx::task<void>> voids;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        tasks.push_back(taskOf(outcomes[i], int(i)));
        voids.push_back(voidOf(tasks.back()));
    }
    const pplx::task<std::vector<int>> joined = JoinTasks(tasks);
    const pplx::task<void> joinedVoid = JoinTasks(voids);

    // Position decides, not time: "oxoxo" gives 1, so the error text must be "1" although task 3
    // throws too, and "xc" gives 0, so the exception wins over the later cancellation.
    const std::size_t failed = outcomes.find_first_not_of('o');
    // The empty string comes here as well: joining no tasks must give an empty vector.
    if (failed == std::string::npos) {
        std::vector<int> expected;
        for (std::size_t i = 0; i < outcomes.size(); ++i)
            expected.push_back(int(i));
        EXPECT_EQ(joined.get(), expected);
        EXPECT_NO_THROW(joinedVoid.get());
    } else if (outcomes[failed] == 'c') {
        // wait() reports a cancellation as a status, where get() would throw task_canceled.
        EXPECT_EQ(joined.wait(), pplx::canceled);
        EXPECT_EQ(joinedVoid.wait(), pplx::canceled);
    } else {
        // The empty continuation makes the value join a task<void>, so one loop can check both
        // joins.
        for (const pplx::task<void>& join : {joined.then([](const std::vector<int>&) {}), joinedVoid}) {
            try {
                join.get();
                ADD_FAILURE() << "the join did not fail";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(error.what(), std::to_string(failed));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, TaskJoinTable,
                         ::testing::Values(JoinCase{"Empty", ""}, JoinCase{"AllSucceed", "ooooo"},
                                           JoinCase{"OneThrows", "ooxoo"}, JoinCase{"TwoThrow", "oxoxo"},
                                           JoinCase{"OneCancelled", "oocoo"}, JoinCase{"ThrowsBeforeCancelled", "xc"}),
                         [](const ::testing::TestParamInfo<JoinCase>& info) { return info.param.name; });

TEST(TaskJoin, WaitsForEveryTaskWhenOneFailsEarly)
{
    const pplx::task<int> failing = taskOf('x', 0);
    pplx::task_completion_event<int> slow;
    const pplx::task<std::vector<int>> joined = JoinTasks(std::vector<pplx::task<int>>{failing, pplx::create_task(slow)});
    // get() returns once this task has ended, so the next check sees one failed and one pending
    // task.
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_FALSE(joined.is_done());
    // Without this the join would stay pending and the get() below would block.
    slow.set(1);
    EXPECT_THROW(joined.get(), std::runtime_error);
}

// Tasks that end on many threads at the same moment, many times over: every
// join completes once with every result in its place.
TEST(TaskJoin, TasksEndingTogetherOnManyThreads)
{
    constexpr int kRounds = 300;
    constexpr int kTasks = 32;
    constexpr int kThreads = 8;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<pplx::task_completion_event<int>> events(kTasks);
        std::vector<pplx::task<int>> tasks;
        for (const auto& event : events)
            tasks.push_back(pplx::create_task(event));
        const pplx::task<std::vector<int>> joined = JoinTasks(tasks);

        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                // Each thread spins until all eight have checked in, so that the set() calls
                // overlap as much as possible.
                ++ready;
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                // Thread 3 sets the events 3, 11, 19 and 27: the 32 events are split without
                // overlap, and each value equals its index.
                for (int i = t; i < kTasks; i += kThreads)
                    events[i].set(i);
            });
        for (std::thread& thread : threads)
            thread.join();

        const std::vector<int> results = joined.get();
        ASSERT_EQ(results.size(), std::size_t(kTasks)) << "round " << round;
        for (int i = 0; i < kTasks; ++i)
            ASSERT_EQ(results[i], i) << "round " << round;
    }
}

}  // namespace
