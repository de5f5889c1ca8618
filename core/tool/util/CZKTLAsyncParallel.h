#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ZKSmartTool {

// A job of CZKTLAsyncParallel: Run, then Finish, on one worker.
class IZKTLEXENODE
{
public:
    virtual void Run() {}
    virtual void Finish() {}
    virtual ~IZKTLEXENODE() = default;
};

// A first-in first-out queue of jobs served by worker threads started on
// demand up to the thread limit. Workers live until the pool stops; a job is
// deleted by its worker after Finish, or by ClearPending and Stop while it
// still waits. A job must not let an exception out of Run or Finish.
template <class Node>
class CZKTLAsyncParallel
{
public:
    CZKTLAsyncParallel() = default;
    ~CZKTLAsyncParallel() { Stop(); }
    CZKTLAsyncParallel(const CZKTLAsyncParallel&) = delete;
    CZKTLAsyncParallel& operator=(const CZKTLAsyncParallel&) = delete;

    // Workers already running stay when the limit is lowered.
    void SetThreadLimit(unsigned limit)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_threadLimit = limit;
    }

    // Takes ownership; a job added after Stop is deleted at once.
    void AddNode(Node* node)
    {
        std::unique_ptr<Node> owned(node);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopped)
            return;
        m_pending.push_back(std::move(owned));
        m_signal.notify_one();
        if (m_workers.size() < m_threadLimit)
            m_workers.emplace_back([this] { work(); });
    }

    // Deletes the jobs no worker has taken yet.
    void ClearPending()
    {
        std::deque<std::unique_ptr<Node>> dropped;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            dropped.swap(m_pending);
        }
    }

    // Drops the waiting jobs and waits for the running ones and their workers.
    void Stop()
    {
        std::vector<std::thread> workers;
        std::deque<std::unique_ptr<Node>> dropped;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            dropped.swap(m_pending);
            m_stopped = true;
            workers.swap(m_workers);
        }
        m_signal.notify_all();
        for (std::thread& worker : workers)
            worker.join();
    }

    std::size_t PendingCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pending.size();
    }

private:
    void work()
    {
        for (;;) {
            std::unique_ptr<Node> node;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_signal.wait(lock, [this] { return m_stopped || !m_pending.empty(); });
                if (m_stopped)
                    return;
                node = std::move(m_pending.front());
                m_pending.pop_front();
            }
            node->Run();
            node->Finish();
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_signal;
    std::deque<std::unique_ptr<Node>> m_pending;
    std::vector<std::thread> m_workers;
    unsigned m_threadLimit = 8;
    bool m_stopped = false;
};

}  // namespace ZKSmartTool
