#pragma once

#include <string>
#include <vector>

#include "platform/engine/MathLib.h"
#include "platform/engine/Xml.h"
#include "platform/engine/detail/XmlValues.h"

namespace Unigine {
namespace detail {

// Attributes and elements of the node kinds' own elements. Readers leave the
// value alone and answer false when it is missing or bad.
inline std::string formatVec4(const Math::vec4& v) {
    return formatNumbers({v.x, v.y, v.z, v.w});
}

inline std::string formatVec2(const Math::vec2& v) {
    return formatNumbers({v.x, v.y});
}

template <size_t N, class Vec>
bool parseFloats(const char* text, Vec& value) {
    std::vector<float> numbers;
    std::string reason;
    if (!parseFloatNumbers(text, N, numbers, reason)) return false;
    for (size_t i = 0; i < N; ++i) value[int(i)] = numbers[i];
    return true;
}

inline bool parseFloat(const char* text, float& value) {
    std::vector<float> numbers;
    std::string reason;
    if (!parseFloatNumbers(text, 1, numbers, reason)) return false;
    value = numbers[0];
    return true;
}

inline bool parseSwitch(const char* text, bool& value) {
    long long number = 0;
    if (!text || !parseInt(text, number)) return false;
    value = number != 0;
    return true;
}

inline bool parseCount(const char* text, int& value) {
    long long number = 0;
    if (!text || !parseInt(text, number) || number < 0 || number > 0x7fffffff) return false;
    value = int(number);
    return true;
}

// The text of the first child element called name; nullptr when absent.
inline const char* childData(const Xml& xml, const char* name) {
    const int found = xml.findChild(name);
    return found < 0 ? nullptr : xml.getChild(found)->getData();
}

}  // namespace detail
}  // namespace Unigine
