/*
 * Passes a status text between threads under one mutex, with a condition variable that ends a wait
 * early.
 */
#include "core/db/store/datastore/CZKDBUploadStatus.h"

namespace ZKSmartDB {

std::wstring CZKDBUploadStatus::Get() const
{
    std::lock_guard<std::mutex> lock(m_statusMutex);
    return m_uploadStatus;
}

void CZKDBUploadStatus::Set(const std::wstring& status)
{
    {
        std::lock_guard<std::mutex> lock(m_statusMutex);
        m_uploadStatus = status;
    }
    m_heartbeatSignal.notify_all();
}

std::wstring CZKDBUploadStatus::WaitWhile(const std::wstring& running, std::chrono::milliseconds wait) const
{
    std::unique_lock<std::mutex> lock(m_statusMutex);
    // The condition is tested before sleeping, so a status set earlier is not missed.
    m_heartbeatSignal.wait_for(lock, wait, [&] { return m_uploadStatus != running; });
    return m_uploadStatus;
}

}  // namespace ZKSmartDB
