#pragma once

#include <functional>
#include <string>

namespace Unigine {

// Engine log. Lines go to the log file of the running engine ("log.txt" in its
// data path, written line by line) and to the registered handlers; the engine
// never prints. Fatal is logged like the others and does not stop the program.
class Log {
public:
    enum Level { MESSAGE = 0, WARNING = 1, ERROR = 2, FATAL = 3 };
    using Handler = std::function<void(int level, const char* text)>;

    static void message(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Returns an id for removeHandler.
    static int addHandler(Handler handler);
    static void removeHandler(int id);
};

namespace detail {

// The engine's log file in its data folder, from its start to its stop; false
// when it cannot be written (the lines then reach the handlers only).
bool openLogFile(const std::string& path);
void closeLogFile();

}  // namespace detail

}  // namespace Unigine
