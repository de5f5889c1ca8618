#pragma once

#include <functional>

namespace Unigine {

// Engine log. Lines go to the registered handlers only (the engine never prints);
// fatal is logged like the others and does not stop the program.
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

}  // namespace Unigine
