#pragma once

#include <cstddef>
#include <functional>

namespace zkos {

// Calls work(i) for every i below count on a ThreadPool of at most threadCount
// workers (none when count or threadCount is at most one: the calls then run
// here, in order), and returns when all calls have finished. The first
// exception a call throws is rethrown here after the others have finished.
void ParallelFor(std::size_t count, std::size_t threadCount, const std::function<void(std::size_t)>& work);

}  // namespace zkos
