#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include <pplx/pplxtasks.h>

namespace ZKSmartTool {

namespace detail {

// Completes `done` once every task has ended. The count is shared by the
// continuations that own it, so the last decrement frees nothing another
// continuation may still read (pplx::when_all reads its shared record after
// its own increment, when the last task may have deleted it).
template <class T>
pplx::task<void> allEnded(const std::vector<pplx::task<T>>& tasks)
{
    struct Count
    {
        explicit Count(std::size_t n) : remaining(n) {}
        std::atomic<std::size_t> remaining;
        pplx::task_completion_event<void> ended;
    };
    const auto count = std::make_shared<Count>(tasks.size());
    const pplx::task<void> ended(count->ended);
    for (const pplx::task<T>& task : tasks)
        task.then([count](const pplx::task<T>&) {
            if (--count->remaining == 0)
                count->ended.set();
        });
    return ended;
}

// Hands every ended task to `take`, which reads it; then raises the first
// failure. Every failure is read, since pplx stops the program on a task
// exception nobody has read.
template <class T, class Take>
void takeAll(const std::vector<pplx::task<T>>& tasks, Take take)
{
    std::exception_ptr failure;
    for (const pplx::task<T>& task : tasks) {
        try {
            take(task);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace detail

// The results of the tasks in their order, once all of them have ended.
// Unlike pplx::when_all it waits for every task even when one fails, so that
// nothing a task uses is released while it still runs; the first failed task
// in the list then fails the join with its exception (a cancelled one cancels it).
template <class T>
pplx::task<std::vector<T>> JoinTasks(std::vector<pplx::task<T>> tasks)
{
    if (tasks.empty())
        return pplx::task_from_result(std::vector<T>());
    const pplx::task<void> ended = detail::allEnded(tasks);
    return ended.then([tasks = std::move(tasks)] {
        std::vector<T> results;
        results.reserve(tasks.size());
        detail::takeAll(tasks, [&results](const pplx::task<T>& task) { results.push_back(task.get()); });
        return results;
    });
}

// Ends once all the tasks have ended, failing as the first failed one.
inline pplx::task<void> JoinTasks(std::vector<pplx::task<void>> tasks)
{
    if (tasks.empty())
        return pplx::task_from_result();
    const pplx::task<void> ended = detail::allEnded(tasks);
    return ended.then([tasks = std::move(tasks)] {
        detail::takeAll(tasks, [](const pplx::task<void>& task) { task.get(); });
    });
}

}  // namespace ZKSmartTool
