#pragma once

#include <cmath>
#include <limits>

namespace glm::detail {

// Float forms of the tests "v - limit >= margin" and "limit - v >= margin" on a
// float v taken as a double: both tests are monotone in v, so each holds exactly
// from one float on. Not-a-number stands for "never".

// The smallest float v with double(v) - limit >= margin.
inline float FirstFloatBeyondMax(double limit, double margin) {
    const auto beyond = [&](float v) { return double(v) - limit >= margin; };
    constexpr float kInf = std::numeric_limits<float>::infinity();
    float v = float(limit + margin);
    if (beyond(v)) {
        for (float lower = std::nextafter(v, -kInf); beyond(lower); lower = std::nextafter(v, -kInf)) v = lower;
        return v;
    }
    while (!beyond(v)) {
        if (v == kInf) return std::numeric_limits<float>::quiet_NaN();
        v = std::nextafter(v, kInf);
    }
    return v;
}

// The largest float v with limit - double(v) >= margin.
inline float LastFloatBeyondMin(double limit, double margin) {
    const auto beyond = [&](float v) { return limit - double(v) >= margin; };
    constexpr float kInf = std::numeric_limits<float>::infinity();
    float v = float(limit - margin);
    if (beyond(v)) {
        for (float higher = std::nextafter(v, kInf); beyond(higher); higher = std::nextafter(v, kInf)) v = higher;
        return v;
    }
    while (!beyond(v)) {
        if (v == -kInf) return std::numeric_limits<float>::quiet_NaN();
        v = std::nextafter(v, -kInf);
    }
    return v;
}

}  // namespace glm::detail
