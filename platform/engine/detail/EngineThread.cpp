/*
 * Remembers which thread the engine belongs to and, in debug builds, aborts when a check is made
 * on another one. The id is atomic because the check may run on several threads at once.
 */
#include "platform/engine/detail/EngineThread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/engine/detail/Log.h"

namespace Unigine {
namespace detail {

namespace {

std::atomic<std::thread::id> engineThread;

}  // namespace

void bindEngineThread() {
    engineThread = std::this_thread::get_id();
}

void releaseEngineThread() {
    engineThread = std::thread::id();
}

#ifndef NDEBUG
void checkEngineThread(const char* where) {
    std::thread::id unbound;
    const std::thread::id self = std::this_thread::get_id();
    // The exchange succeeds only while no thread is bound, and then binds the caller. Otherwise it
    // writes the bound id into unbound, which is why that is compared with self.
    if (engineThread.compare_exchange_strong(unbound, self) || unbound == self) return;
    // Like a failed assert, also said on standard error before the abort.
    Log::fatal("%s: called on a thread other than the engine thread", where);
    std::fprintf(stderr, "%s: called on a thread other than the engine thread\n", where);
    std::abort();
}
#endif

}  // namespace detail
}  // namespace Unigine
