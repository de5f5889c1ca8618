#include "platform/engine/detail/Log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace Unigine {
namespace {

struct Handlers {
    std::mutex mutex;
    std::map<int, Log::Handler> byId;
    int nextId = 1;
};

Handlers& handlers() {
    static Handlers instance;
    return instance;
}

void dispatch(int level, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);

    // Handlers run outside the lock, so one may log or remove itself.
    std::map<int, Log::Handler> current;
    {
        Handlers& all = handlers();
        std::lock_guard<std::mutex> lock(all.mutex);
        current = all.byId;
    }
    for (auto& entry : current) entry.second(level, text.c_str());
}

}  // namespace

void Log::message(const char* format, ...) {
    va_list args;
    va_start(args, format);
    dispatch(MESSAGE, format, args);
    va_end(args);
}

void Log::warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    dispatch(WARNING, format, args);
    va_end(args);
}

void Log::error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    dispatch(ERROR, format, args);
    va_end(args);
}

void Log::fatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    dispatch(FATAL, format, args);
    va_end(args);
}

int Log::addHandler(Handler handler) {
    Handlers& all = handlers();
    std::lock_guard<std::mutex> lock(all.mutex);
    const int id = all.nextId++;
    all.byId[id] = std::move(handler);
    return id;
}

void Log::removeHandler(int id) {
    Handlers& all = handlers();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.byId.erase(id);
}

}  // namespace Unigine
