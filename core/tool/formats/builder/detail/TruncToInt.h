#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace ZKSmartTool::detail {

// A value read from a file, truncated toward zero. Out-of-range values saturate
// and NaN gives 0 instead of the undefined conversion.
inline std::int32_t TruncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(std::fmin(std::fmax(value, low), high)));
}

}  // namespace ZKSmartTool::detail
