/*
 * Splits a console line into words and checks names and numbers for the console.
 * parseConsoleLine() keeps both the split words and the untouched text after the first word, which
 * quotedRest() can turn into a single name.
 */
#include "platform/engine/detail/ConsoleLine.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace Unigine {
namespace detail {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

}  // namespace

ConsoleLine parseConsoleLine(const std::string& line) {
    ConsoleLine parsed;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && isBlank(line[at])) ++at;
        if (at >= line.size()) break;
        std::string word;
        if (line[at] == '"') {
            // A quoted group may contain blanks or be empty; without a closing quote it runs to
            // the end of the line. A quote in the middle of a word is an ordinary character.
            const size_t close = line.find('"', at + 1);
            const size_t end = close == std::string::npos ? line.size() : close;
            word = line.substr(at + 1, end - at - 1);
            at = close == std::string::npos ? line.size() : close + 1;
        } else {
            const size_t start = at;
            while (at < line.size() && !isBlank(line[at])) ++at;
            word = line.substr(start, at - start);
        }
        // Taken once, after the first word: for world_load "a b" it keeps the leading blank and
        // the quotes.
        if (parsed.arguments.empty()) parsed.rest = line.substr(at);
        parsed.arguments.push_back(word);
    }
    if (!parsed.arguments.empty()) parsed.command = parsed.arguments[0];
    return parsed;
}

std::string quotedRest(const std::string& rest) {
    std::string name = trimmed(rest);
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    return name;
}

bool isConsoleName(const std::string& name) {
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') return false;
    return !name.empty();
}

bool parseConsoleInt(const std::string& text, long long& value) {
    // strtoll() would accept empty text as 0 with nothing left over, so it is refused up front.
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= -2147483648LL && value <= 2147483647LL;
}

}  // namespace detail
}  // namespace Unigine
