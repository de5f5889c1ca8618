#pragma once

#include <string>
#include <vector>

namespace Unigine {
namespace detail {

// A console line: the command (first word), its arguments (words, a double-quoted
// group is one argument; arguments[0] is the command) and the text after the command.
struct ConsoleLine {
    std::string command;
    std::vector<std::string> arguments;
    std::string rest;
};
ConsoleLine parseConsoleLine(const std::string& line);
// The rest of a line as one name: blanks trimmed, then one pair of enclosing
// double quotes removed; quotes and separators inside stay part of the name.
std::string quotedRest(const std::string& rest);
// Command names: letters, digits, '_' and '.'.
bool isConsoleName(const std::string& name);
bool parseConsoleInt(const std::string& text, long long& value);

}  // namespace detail
}  // namespace Unigine
