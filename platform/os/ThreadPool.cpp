/*
 * Runs queued jobs on a fixed set of threads that share one deque, mutex and condition variable.
 * Submitting adds a job and wakes a worker, which takes the front job and runs it with the mutex
 * released. Shutdown sets the stop flag and empties the queue under one lock, then calls the drop
 * handlers and joins the workers.
 */
#include "platform/os/ThreadPool.h"

#include <algorithm>
#include <utility>

namespace zkos {

namespace {

// The pool whose worker runs on this thread, if any.
thread_local const ThreadPool* workerOf = nullptr;

}  // namespace

ThreadPool::ThreadPool(std::size_t threadCount) {
    const std::size_t count = std::max<std::size_t>(threadCount, 1);
    workers_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) workers_.emplace_back([this] { runWorker(); });
}

ThreadPool::~ThreadPool() { shutdown(); }

void ThreadPool::submit(Work work, Work onDropped) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stopping_) {
            Job job{std::move(work), std::move(onDropped)};
            if (workerOf == this)
                queue_.push_front(std::move(job));
            else
                queue_.push_back(std::move(job));
            wake_.notify_one();
            return;
        }
    }
    // The lock is released by now, so the handler may itself call submit.
    if (onDropped) onDropped();
}

void ThreadPool::shutdown() {
    std::deque<Job> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        dropped.swap(queue_);
    }
    wake_.notify_all();
    drop(dropped);
    for (auto& worker : workers_) {
        // A repeated shutdown finds the threads already joined and skips them.
        if (worker.joinable()) worker.join();
    }
}

void ThreadPool::drop(std::deque<Job>& jobs) {
    for (auto& job : jobs) {
        if (job.onDropped) job.onDropped();
    }
    jobs.clear();
}

void ThreadPool::runWorker() {
    workerOf = this;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping is tested before the queue, so a woken worker takes no further job.
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job.work();
    }
}

}  // namespace zkos
