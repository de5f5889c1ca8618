#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ZKSmartTool {

// One batch of independent jobs run by up to `maxWorkers` threads plus the
// thread that waits. Every running thread makes its own `Options` object
// once and hands it to each job it takes. Jobs must not wait on each other:
// Wait is the only join, and a later batch starts only after it returned.
template <class Job, class Options>
class CZKTLAsyncExec
{
public:
    explicit CZKTLAsyncExec(unsigned maxWorkers) : m_maxWorkers(maxWorkers) {}
    CZKTLAsyncExec(const CZKTLAsyncExec&) = delete;
    CZKTLAsyncExec& operator=(const CZKTLAsyncExec&) = delete;

    void Push(std::unique_ptr<Job> job) { m_jobs.push_back(std::move(job)); }
    std::size_t Size() const { return m_jobs.size(); }

    // Runs every job once, frees it, and returns when all are done. A job
    // that throws ends the batch: the jobs not yet taken are skipped and the
    // first exception is raised here.
    void Wait(const std::function<void(Job&, Options&)>& run)
    {
        std::atomic<std::size_t> next{0};
        std::exception_ptr failure;
        std::mutex failureMutex;
        const auto body = [&] {
            Options options;
            for (std::size_t i = next++; i < m_jobs.size(); i = next++) {
                try {
                    run(*m_jobs[i], options);
                } catch (...) {
                    std::lock_guard<std::mutex> lock(failureMutex);
                    if (!failure)
                        failure = std::current_exception();
                    next = m_jobs.size();
                }
                m_jobs[i].reset();
            }
        };
        const std::size_t extra = m_jobs.size() > 1 ? std::min<std::size_t>(m_maxWorkers, m_jobs.size() - 1) : 0;
        std::vector<std::thread> workers;
        workers.reserve(extra);
        for (std::size_t w = 0; w < extra; ++w)
            workers.emplace_back(body);
        body();
        for (std::thread& worker : workers)
            worker.join();
        m_jobs.clear();
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    const unsigned m_maxWorkers;
    std::vector<std::unique_ptr<Job>> m_jobs;
};

}  // namespace ZKSmartTool
