#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zkos {

// A fixed number of worker threads taking work from one queue: work submitted
// from outside runs in submission order; work a worker submits (the next step
// of the work it runs) is taken before the work already waiting, so that one
// chain of steps runs to its end on warm caches and reuses its memory, instead
// of every chain's first step running before any second step.
//
// Shutting down drops the work still queued and waits for the work that is
// running. Each piece of work may carry a drop handler, called instead of the
// work when it is dropped, so that whoever waits on it learns it was cancelled.
// Work must not throw: an escaping exception ends the process, as it would on
// any std::thread.
class ThreadPool {
public:
    using Work = std::function<void()>;

    // At least one worker is started.
    explicit ThreadPool(std::size_t threadCount);
    // Shuts down; must not run on one of the pool's own workers.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    std::size_t threadCount() const { return workers_.size(); }

    // Queues the work (at the front when called on one of this pool's workers);
    // once shutdown has begun, calls onDropped (if any) at once instead.
    void submit(Work work, Work onDropped = {});

    // Drops queued work (calling the drop handlers outside the lock), then waits
    // for running work. Work submitted meanwhile is dropped too. Idempotent.
    void shutdown();

private:
    struct Job {
        Work work;
        Work onDropped;
    };

    void runWorker();
    static void drop(std::deque<Job>& jobs);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace zkos
