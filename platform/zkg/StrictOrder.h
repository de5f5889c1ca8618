#pragma once

#include <cmath>

// Comparisons for map keys that hold floating-point fields. Plain `<` on doubles
// is not a strict weak order once a NaN appears; these place every NaN after
// all numbers and treat NaNs as equal to each other.
namespace ZKSmartZkg {

// -1, 0 or 1 as a is before, equal to or after b.
inline int compareTotal(double a, double b)
{
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    if (aNan || bNan)
        return aNan == bNan ? 0 : (aNan ? 1 : -1);
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Compares values snapped to a grid of twice the tolerance, centred on its
// multiples: a value within `tolerance` of a grid point equals it. A tolerance
// test of |a - b| itself is not transitive and so cannot order map keys.
inline int compareSnapped(double a, double b, double tolerance)
{
    const double cell = 2.0 * tolerance;
    return compareTotal(std::round(a / cell), std::round(b / cell));
}

}  // namespace ZKSmartZkg
