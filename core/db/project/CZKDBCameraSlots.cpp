/*
 * Hands camera states to workers through one slot each, all under a single mutex and condition
 * variable.
 */
#include "core/db/project/CZKDBCameraSlots.h"

namespace ZKSmartDB {

void CZKDBCameraSlots::Push(const SZKTLCamera& camera)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::optional<SZKTLCamera>& slot : m_slots)
            slot = camera;
    }
    // Every worker has a new state, so all are woken, after the lock is released.
    m_signal.notify_all();
}

bool CZKDBCameraSlots::Take(std::size_t worker, SZKTLCamera& camera)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::optional<SZKTLCamera>& slot = m_slots.at(worker);
    m_signal.wait(lock, [this, &slot] { return m_stop || slot.has_value(); });
    // Stopping wins over a state still waiting in the slot.
    if (m_stop)
        return false;
    camera = *slot;
    slot.reset();
    return true;
}

void CZKDBCameraSlots::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_signal.notify_all();
}

}  // namespace ZKSmartDB
