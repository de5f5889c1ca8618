#pragma once

// The newest camera state for each of a fixed number of workers: a push
// replaces the state a worker has not taken yet, a take waits for one, and
// Stop ends every wait for good.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "core/tool/geometry/CameraRecords.h"

namespace ZKSmartDB {

class CZKDBCameraSlots
{
public:
    using SZKTLCamera = ZKSmartPyramid::SZKTLCamera;

    explicit CZKDBCameraSlots(std::size_t workers) : m_slots(workers) {}

    void Push(const SZKTLCamera& camera);
    // Waits for the worker's state and takes it; false once stopped.
    bool Take(std::size_t worker, SZKTLCamera& camera);
    void Stop();

private:
    std::mutex m_mutex;
    std::condition_variable m_signal;
    std::vector<std::optional<SZKTLCamera>> m_slots;
    bool m_stop = false;
};

}  // namespace ZKSmartDB
