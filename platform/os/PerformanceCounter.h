#pragma once

#include <chrono>
#include <cstdint>

namespace zkos {

// High-resolution monotonic counter in the shape of the Windows performance counter.
inline int64_t queryPerformanceCounter() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

// Counter ticks per second.
inline int64_t queryPerformanceFrequency() {
    using period = std::chrono::steady_clock::period;
    return period::den / period::num;
}

}  // namespace zkos
