/*
 * Formats log lines and passes them to the open log file and to the registered handlers. The four
 * public level functions all go through dispatch, which builds the text once. One shared Handlers
 * object holds the file, the handlers and the mutex that guards them. The file can be opened and
 * closed at any time; without it, lines reach the handlers only.
 */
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
    // Written under the mutex, so lines of several threads never mix.
    std::FILE* file = nullptr;
};

const char* levelPrefix(int level) {
    switch (level) {
        case Log::WARNING:
            return "Warning: ";
        case Log::ERROR:
            return "Error: ";
        case Log::FATAL:
            return "Fatal: ";
        default:
            return "";
    }
}

void writeLine(std::FILE* file, int level, const std::string& text) {
    std::fputs(levelPrefix(level), file);
    std::fputs(text.c_str(), file);
    // The caller's own newline is kept and a missing one added, so "done" and "done\n" give the
    // same line.
    if (text.empty() || text.back() != '\n') std::fputc('\n', file);
    std::fflush(file);
}

Handlers& handlers() {
    // Built on first use, so logging also works from constructors of other static objects.
    static Handlers instance;
    return instance;
}

void dispatch(int level, const char* format, va_list args) {
    va_list copy;
    // Measuring the text uses up a va_list, so it runs on a copy and args stays fresh for the real
    // formatting.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The extra byte is for the terminating zero: "%d" with 42 has length 2 and needs 3.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);

    // Handlers run outside the lock, so one may log or remove itself.
    std::map<int, Log::Handler> current;
    {
        Handlers& all = handlers();
        std::lock_guard<std::mutex> lock(all.mutex);
        current = all.byId;
        if (all.file) writeLine(all.file, level, text);
    }
    // Handlers run in order of their ids and get the text without the level prefix. One removed by
    // another thread after the copy was made can still get this line.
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
    // Ids only count up, so a removed handler's id is not handed out again.
    const int id = all.nextId++;
    all.byId[id] = std::move(handler);
    return id;
}

void Log::removeHandler(int id) {
    Handlers& all = handlers();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.byId.erase(id);
}

namespace detail {

bool openLogFile(const std::string& path) {
    // The old file is closed before fopen, so the error below can reach the handlers only. That
    // error is logged before the mutex is taken, since dispatch locks it too and it is not
    // recursive.
    closeLogFile();
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        Log::error("Log: can't write the log file \"%s\"", path.c_str());
        return false;
    }
    Handlers& all = handlers();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.file = file;
    return true;
}

void closeLogFile() {
    Handlers& all = handlers();
    std::lock_guard<std::mutex> lock(all.mutex);
    if (all.file) std::fclose(all.file);
    all.file = nullptr;
}

}  // namespace detail
}  // namespace Unigine
