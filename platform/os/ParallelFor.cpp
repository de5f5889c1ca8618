/*
 * Spreads the calls over a pool and blocks the caller until a shared counter reaches zero. Each
 * finished call reports through done, which keeps the first exception and counts down under the
 * mutex.
 */
#include "platform/os/ParallelFor.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "platform/os/ThreadPool.h"

namespace zkos {

void ParallelFor(std::size_t count, std::size_t threadCount, const std::function<void(std::size_t)>& work) {
    if (count <= 1 || threadCount <= 1) {
        for (std::size_t i = 0; i < count; ++i) work(i);
        return;
    }
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t left = count;
    std::exception_ptr failure;
    const auto done = [&](std::exception_ptr error) {
        std::lock_guard<std::mutex> lock(mutex);
        if (error && !failure) failure = error;
        if (--left == 0) finished.notify_one();
    };
    {
        // No more workers than calls: 3 calls with a threadCount of 8 get 3 workers. The inner
        // scope destroys the pool before the rethrow and before the locals its tasks refer to.
        ThreadPool pool(std::min(count, threadCount));
        for (std::size_t i = 0; i < count; ++i) {
            pool.submit(
                [&work, &done, i] {
                    std::exception_ptr error;
                    try {
                        work(i);
                    } catch (...) {
                        error = std::current_exception();
                    }
                    done(error);
                },
                [&done] { done(nullptr); });
        }
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [&] { return left == 0; });
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace zkos
