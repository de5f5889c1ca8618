#include "platform/engine/detail/XmlValues.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Unigine {
namespace detail {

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
    values.clear();
    const char* at = text ? text : "";
    while (true) {
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(at, &end);
        if (end == at) break;
        if (errno == ERANGE || !std::isfinite(value)) return false;
        values.push_back(value);
        at = end;
    }
    while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r') ++at;
    return *at == '\0' && values.size() == count;
}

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
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row) transform.set(row, column, values[size_t(column * 4 + row)]);
    return true;
}

}  // namespace detail
}  // namespace Unigine
