#include "testing/WorkGrowth.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

constexpr int kRuns = 3;

double fastestRun(const std::function<void(int)>& work, int size)
{
    double fastest = std::numeric_limits<double>::max();
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work(size);
        fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return fastest;
}

}  // namespace

double workGrowth(const std::function<void(int size)>& work, int small, int large)
{
    const double smallTime = std::max(fastestRun(work, small), 1e-6);
    return fastestRun(work, large) / smallTime;
}
