#pragma once

// The status of a running upload as its heartbeat posts it: set by the
// upload, read and waited on by the heartbeat thread.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace ZKSmartDB {

class CZKDBUploadStatus
{
public:
    std::wstring Get() const;
    // Wakes a waiter.
    void Set(const std::wstring& status);
    // The status once it is no longer `running`, or when `wait` has passed.
    std::wstring WaitWhile(const std::wstring& running, std::chrono::milliseconds wait) const;

private:
    mutable std::mutex m_statusMutex;
    mutable std::condition_variable m_heartbeatSignal;
    std::wstring m_uploadStatus;
};

}  // namespace ZKSmartDB
