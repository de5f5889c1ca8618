#pragma once

namespace Unigine {
namespace detail {

// The engine runs on one thread: the one that starts it (EnginePtr), or, for
// an engine used without a start, the first one that checks. Stopping the
// engine frees the binding. In debug builds a call on another thread is
// logged as fatal and aborts, as a failed assertion does.
void bindEngineThread();
void releaseEngineThread();
#ifdef NDEBUG
inline void checkEngineThread(const char*) {}
#else
void checkEngineThread(const char* where);
#endif

}  // namespace detail
}  // namespace Unigine
