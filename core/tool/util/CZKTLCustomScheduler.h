#pragma once

#include <memory>

#include <pplx/pplxtasks.h>

namespace zkos {
class ThreadPool;
}

namespace ZKSmartTool {

// Runs the tasks created with it in their task options, and the continuations
// that inherit it, on a private pool of a fixed number of threads.
//
// Destroying it drops the work that has not started, which completes the
// affected tasks as cancelled, and waits for the work that is running. It must
// not be destroyed on one of its own pool threads.
class CZKTLCustomScheduler : public pplx::scheduler_interface
{
public:
    CZKTLCustomScheduler();
    virtual ~CZKTLCustomScheduler();
    CZKTLCustomScheduler(const CZKTLCustomScheduler&) = delete;
    CZKTLCustomScheduler& operator=(const CZKTLCustomScheduler&) = delete;

    // Starts exactly threadCount pool threads (at least one). Called once, before
    // the scheduler is handed to any task; later calls change nothing.
    void Init(unsigned long threadCount);

    // Queues the procedure; returns at once. Before Init the work is dropped.
    void schedule(pplx::TaskProc_t procedure, void* argument) override;

    // Runs one queued procedure on a pool thread.
    static void DefaultWorkCallback(pplx::TaskProc_t procedure, void* argument);

private:
    std::unique_ptr<zkos::ThreadPool> m_pool;
};

}  // namespace ZKSmartTool
