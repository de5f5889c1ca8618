/*
 * Converts between numbers and their text in XML. The parseNumbers overload with a reason does the
 * work for lists of doubles; parseFloatNumbers and parseTransform build on it and add a range
 * check or a layout. A list passes only with the exact count.
 */
#include "platform/engine/detail/XmlValues.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace Unigine {
namespace detail {

namespace {

const char* skipBlanks(const char* at) {
    while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r') ++at;
    return at;
}

// The text in quotes, cut to a length that suits a log line.
std::string quoted(const std::string& text) {
    constexpr size_t kShown = 32;
    return "\"" + (text.size() > kShown ? text.substr(0, kShown) + "..." : text) + "\"";
}

}  // namespace

// 17 significant digits bring a double back exactly; 0.1 becomes 0.10000000000000001. The longest
// results, such as -1.7976931348623157e+308, take 24 characters and fit.
std::string formatDouble(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string formatNumbers(const std::vector<double>& values) {
    std::string text;
    for (double value : values) {
        if (!text.empty()) text += ' ';
        text += formatDouble(value);
    }
    return text;
}

bool parseNumbers(const char* text, size_t count, std::vector<double>& values) {
    std::string reason;
    return parseNumbers(text, count, values, reason);
}

// On false, values may hold the numbers read before the bad one. Each number starts where strtod
// stopped, so blanks aren't required: "1-2" gives 1 and -2.
bool parseNumbers(const char* text, size_t count, std::vector<double>& values, std::string& reason) {
    values.clear();
    const char* at = skipBlanks(text ? text : "");
    while (*at) {
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(at, &end);
        // strtod leaves end at the start when it reads nothing; without this test the loop would
        // never move on.
        if (end == at) {
            reason = quoted(at) + " is not a number";
            return false;
        }
        // "inf" and "nan" parse without ERANGE, hence the second test.
        if (errno == ERANGE || !std::isfinite(value)) {
            reason = quoted(std::string(at, size_t(end - at))) +
                     (errno == ERANGE ? " is out of the double range" : " is not finite");
            return false;
        }
        values.push_back(value);
        at = skipBlanks(end);
    }
    if (values.size() != count) {
        reason = std::to_string(values.size()) + " numbers, expected " + std::to_string(count);
        return false;
    }
    return true;
}

bool parseFloatNumbers(const char* text, size_t count, std::vector<float>& values, std::string& reason) {
    values.clear();
    std::vector<double> numbers;
    if (!parseNumbers(text, count, numbers, reason)) return false;
    for (double number : numbers) {
        // Compared before the cast: 1e39 is refused, since a float ends near 3.4e38.
        if (std::fabs(number) > double(std::numeric_limits<float>::max())) {
            values.clear();
            char shown[32];
            std::snprintf(shown, sizeof shown, "%g", number);
            reason = std::string(shown) + " is beyond the float range";
            return false;
        }
        values.push_back(float(number));
    }
    return true;
}

// Leading blanks and a sign are accepted, anything after the digits is not: "12a" fails. value may
// be overwritten even then.
bool parseInt(const char* text, long long& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && *end == '\0';
}

std::string formatTransform(const Math::dmat4& transform) {
    std::vector<double> values;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 3; ++row) values.push_back(transform.get(row, column));
        values.push_back(column == 3 ? 1.0 : 0.0);
    }
    return formatNumbers(values);
}

bool parseTransform(const char* text, Math::dmat4& transform) {
    std::vector<double> values;
    if (!parseNumbers(text, 16, values)) return false;
    // The fourth number of each column (3, 7, 11 and 15) must be there but isn't used. Row 1 of
    // column 2 comes from values[2 * 4 + 1], the tenth number.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row) transform.set(row, column, values[size_t(column * 4 + row)]);
    return true;
}

}  // namespace detail
}  // namespace Unigine
