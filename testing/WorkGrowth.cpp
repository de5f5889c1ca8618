#include "testing/WorkGrowth.h"

#include <time.h>

#include <algorithm>
#include <limits>

namespace {

constexpr int kRuns = 5;

// The process's CPU seconds: time the machine gives other programs does not count.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double timed(const std::function<void(int)>& work, int size)
{
    const double start = cpuSeconds();
    work(size);
    return cpuSeconds() - start;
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
