#include "testing/WorkGrowth.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

constexpr int kRuns = 5;

double timed(const std::function<void(int)>& work, int size)
{
    const auto start = std::chrono::steady_clock::now();
    work(size);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

double workGrowth(const std::function<void(int size)>& work, int small, int large)
{
    // Small and large runs take turns, so that a burst of load on the machine
    // slows both rather than one.
    double smallTime = std::numeric_limits<double>::max();
    double largeTime = std::numeric_limits<double>::max();
    for (int run = 0; run < kRuns; ++run) {
        smallTime = std::min(smallTime, timed(work, small));
        largeTime = std::min(largeTime, timed(work, large));
    }
    return largeTime / std::max(smallTime, 1e-6);
}
