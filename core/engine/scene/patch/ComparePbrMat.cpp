/*
 * Orders two material records by the first field that differs beyond the tolerance and returns
 * false both ways round when none does, which is how equality is tested.
 */
#include "core/engine/scene/patch/ComparePbrMat.h"

#include <cmath>

namespace ZKSmartUnigine {

bool ComparePbrMat(const ZKSmartPyramid::SZKTLSimpPbrMat& a, const ZKSmartPyramid::SZKTLSimpPbrMat& b) {
    constexpr double kTolerance = 1e-6;
    const double left[] = {a.color.GetX(), a.color.GetY(), a.color.GetZ(), a.factor1, a.factor2, double(a.code)};
    const double right[] = {b.color.GetX(), b.color.GetY(), b.color.GetZ(), b.factor1, b.factor2, double(b.code)};
    for (int i = 0; i < 6; ++i)
        if (std::fabs(left[i] - right[i]) > kTolerance) return left[i] < right[i];
    return false;
}

}  // namespace ZKSmartUnigine
